// editor_cpu: what the open editor costs in CPU while its meters move, measured the way a Linux host runs it.
// Starts a private Xvfb, loads the built VST3 bundle through its entry points, processes audio in real time and
// plays the host's run loop: the view's frame timer (16 ms, 60 frames per second), its 20 ms idle timer that
// hands the meters over, and its X connection. Three phases of equal length, each reporting the process's CPU
// (getrusage) and the X server's (/proc/<pid>/stat) as a share of one core:
//   closed  the audio alone, no editor;
//   idle    the editor open, the meters still (a mono signal);
//   moving  the editor open, both meters moving (the stereo image turning round every two seconds).
// "ticks" counts frame-timer ticks; "pill moves" and "line moves" count the one-second looks at the window that
// found the correlation pill or the width meter's lines moved, so they show that the meters really move.
// Usage: editor_cpu [--seconds N per phase, default 10] [--bundle path/to/Spanwright2.vst3]
// Single-threaded: this thread plays both the host's user-interface thread and its audio thread.
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "EditorToolHost.h"
#include "PrivateXServer.h"
#include "TestHost.h"
// Xlib last: its macros (Bool, None, Status) would clash with the names above.
#include "XWindowProbe.h"

using namespace testhost;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kSampleRate = 48000.0;
constexpr int kBlock = 480;  // 10 ms

// How far the width meter's two red lines stand from its middle along one row, in window pixels (-1: none).
double WidthLineSpread(Display* d, Window w) {
  constexpr int x0 = 31, x1 = 271, y = 100;
  XImage* img = XGetImage(d, w, x0, y, x1 - x0, 1, AllPlanes, ZPixmap);
  if (!img) return -1;
  double sum = 0, count = 0;
  for (int x = 0; x < x1 - x0; ++x) {
    const unsigned long p = XGetPixel(img, x, 0);
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (r >= 150 && g <= 90 && b <= 90) {
      sum += std::fabs(x + x0 + 0.5 - 0.5 * (x0 + x1));
      count += 1;
    }
  }
  XDestroyImage(img);
  return count > 0 ? sum / count : -1;
}

double ProcessCpuSeconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

// User and system time of another process, from fields 14 and 15 of /proc/<pid>/stat.
double OtherCpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return 0.0;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

enum class Signal { kMono, kTurning };

struct Phase {
  const char* name;
  bool editor;
  Signal signal;
};

struct Result {
  double processPercent = 0, serverPercent = 0;
  int frames = 0, pillMoves = 0, lineMoves = 0;
};

class Host : public EditorToolHost {
 public:
  Host(const std::string& bundle, Display* display, Window parent)
      : EditorToolHost(bundle, display, parent, kSampleRate, kBlock) {}

  void OpenEditor() {
    EditorToolHost::OpenEditor();
    const std::vector<Window> kids = testsupport::ChildWindows(mDisplay, mParent);
    mEditorWindow = kids.empty() ? 0 : kids.front();
  }
  void CloseEditor() {
    EditorToolHost::CloseEditor();
    mEditorWindow = 0;
  }

  Result Run(const Phase& phase, double seconds) {
    Result r;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    const auto blockTime = std::chrono::duration<double>(kBlock / kSampleRate);
    auto nextBlock = start, nextFrame = start + std::chrono::milliseconds(kFrameMs);
    auto nextIdle = start + std::chrono::milliseconds(kIdleMs), nextLook = start + std::chrono::seconds(1);
    const double cpu0 = ProcessCpuSeconds(), server0 = OtherCpuSeconds(mServerPid);
    double lastPill = -2, lastSpread = -2;
    for (auto now = Clock::now(); now < end; now = Clock::now()) {
      if (now >= nextBlock) {
        ProcessBlock(phase.signal);
        nextBlock += std::chrono::duration_cast<Clock::duration>(blockTime);
      }
      if (mView && now >= nextIdle) {
        mFrame.runLoop.FireTimers(kIdleMs);
        nextIdle += std::chrono::milliseconds(kIdleMs);
      }
      if (mView && now >= nextFrame) {
        mFrame.runLoop.FireTimers(kFrameMs);
        ++r.frames;
        nextFrame += std::chrono::milliseconds(kFrameMs);
      }
      if (now >= nextLook) {
        // Once a second the host's own connection looks where the correlation pill and the width lines stand.
        if (mEditorWindow) {
          const double pill = testsupport::LightCentre(mDisplay, mEditorWindow, 36, 264, 204);
          if (lastPill > -2 && std::fabs(pill - lastPill) >= 1) ++r.pillMoves;
          lastPill = pill;
          const double spread = WidthLineSpread(mDisplay, mEditorWindow);
          if (lastSpread > -2 && std::fabs(spread - lastSpread) >= 1) ++r.lineMoves;
          lastSpread = spread;
        }
        nextLook += std::chrono::seconds(1);
      }
      // Wait for the next deadline or for the editor's X connection.
      WaitFor(std::min({nextBlock, nextLook, mView ? std::min(nextIdle, nextFrame) : nextBlock}));
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    r.processPercent = 100.0 * (ProcessCpuSeconds() - cpu0) / wall;
    r.serverPercent = 100.0 * (OtherCpuSeconds(mServerPid) - server0) / wall;
    return r;
  }

  pid_t mServerPid = 0;

 private:
  void ProcessBlock(Signal signal) {
    const std::vector<float>& right = signal == Signal::kTurning ? mTurning : mLeft;
    for (int i = 0; i < kBlock; ++i, mSample = (mSample + 1) % mLeft.size()) {
      mBlock.inL[i] = mLeft[mSample];
      mBlock.inR[i] = right[mSample];
    }
    mBlock.Process(mPlug->processor);
  }

  // Two seconds of signal, computed once so that the measurement holds little of this program's own work: a
  // 220 Hz sine on the left, on the right the same sine (mono) or one whose phase against the left turns
  // through a full circle in the two seconds, so that the correlation sweeps from +1 to -1 and back and the
  // width limiter follows it.
  static std::vector<float> Sine(bool turning) {
    std::vector<float> v(static_cast<size_t>(2 * kSampleRate));
    for (size_t i = 0; i < v.size(); ++i) {
      const double t = i / kSampleRate;
      v[i] = static_cast<float>(0.4 * std::sin(2 * M_PI * 220 * t + (turning ? M_PI * t : 0.0)));
    }
    return v;
  }

  Window mEditorWindow = 0;
  StereoBlock<float> mBlock{kBlock};
  const std::vector<float> mLeft = Sine(false), mTurning = Sine(true);
  size_t mSample = 0;
};

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10.0;
  std::string bundle = SPANWRIGHT_VST3_BUNDLE;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--seconds")) seconds = std::atof(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--bundle")) bundle = argv[i + 1];
  }
  // Quiet: the server's complaints about display numbers in use would mix with the report.
  testsupport::PrivateXServer server(/*quiet=*/true);
  if (server.Name().empty()) {
    std::fprintf(stderr, "editor_cpu: %s\n", testsupport::PrivateXServer::Unavailable());
    return 1;
  }
  Display* display = nullptr;
  Window parent = 0;
  if (!testsupport::OpenParentWindow(server.Name(), display, parent)) {
    std::fprintf(stderr, "editor_cpu: no connection to %s\n", server.Name().c_str());
    return 1;
  }
  std::printf("bundle %s, %.0f s per phase, one core = 100 %%\n", bundle.c_str(), seconds);
  std::printf("%-8s %10s %10s %8s %12s %12s\n", "phase", "process", "X server", "ticks", "pill moves",
              "line moves");
  try {
    Host host(bundle, display, parent);
    host.mServerPid = server.Pid();
    const Phase phases[] = {{"closed", false, Signal::kTurning}, {"idle", true, Signal::kMono},
                            {"moving", true, Signal::kTurning}};
    for (const Phase& phase : phases) {
      if (phase.editor) host.OpenEditor();
      host.Run(phase, 0.5);  // settle: the first frames draw the whole editor
      const Result r = host.Run(phase, seconds);
      std::printf("%-8s %9.2f%% %9.2f%% %8d %12d %12d\n", phase.name, r.processPercent, r.serverPercent, r.frames,
                  r.pillMoves, r.lineMoves);
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "editor_cpu: %s\n", e.what());
    XCloseDisplay(display);
    return 1;
  }
  XCloseDisplay(display);
  return 0;
}
