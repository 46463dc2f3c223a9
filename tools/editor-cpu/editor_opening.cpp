// editor_opening: what opening the editor costs as a system monitor and a user see it, through the built VST3
// bundle on a private Xvfb. Each run is a fresh process that loads the bundle, makes one instance, then calls
// createView and attaches the view to a parent window, playing the host's run loop (16 ms frame timer, 20 ms
// idle timer, the editor's X connection). Per run it reports:
//   first frame  ms from createView until the window shows the picture it still shows 1 s later (a second X
//                connection polls the window's pixels with XGetImage);
//   RSS          the process's resident memory (VmRSS) before createView, and its growth 1 s after opening,
//                1 s after a corner drag to draw scale 1.5, 1 s after dragging back to 1 and 1 s after closing.
// Runs on a screen of scale 1 (Xft.dpi 96) and of scale 2 (192), three fresh processes each unless told
// otherwise, and the median of each figure.
// Usage: editor_opening [--runs N] [--bundle path/to/Spanwright2.vst3]
// Single-threaded processes: the parent starts the server and the runs; in a run the one thread plays the host's
// user-interface thread, and a forked process of its own polls the window's pixels on its own X connection.
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "EditorPixels.h"
#include "XWindowProbe.h"

extern char** environ;

using namespace testhost;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kEditorW = 600, kEditorH = 290;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ResidentMB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  return 0.0;
}

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// The pixels of the host's parent window where the editor sits, as one number (FNV-1a), taken over and over
// by a process of its own on a connection of its own, so that its buffers count nowhere in the measured
// process. Clock times are the system's monotonic clock, which both processes share.
class PicturePoller {
 public:
  PicturePoller(const std::string& server, Window parent, int width, int height) {
    int control[2], results[2];
    if (::pipe(control) != 0 || ::pipe(results) != 0) return;
    mPid = ::fork();
    if (mPid == 0) {
      ::close(control[1]);
      ::close(results[0]);
      Poll(server, parent, width, height, control[0], results[1]);
      ::_exit(0);
    }
    ::close(control[0]);
    ::close(results[1]);
    mControl = control[1];
    mResults = results[0];
    char ready = 0;
    if (::read(mResults, &ready, 1) != 1) mPid = -1;  // the poller has connected and made its buffers
  }
  ~PicturePoller() { Stop(); }

  void Start() {
    if (mControl >= 0) (void)!::write(mControl, "g", 1);
  }
  void Stop() {
    if (mControl < 0) return;
    ::close(mControl);
    mControl = -1;
    Seen s;
    while (::read(mResults, &s, sizeof s) == static_cast<ssize_t>(sizeof s)) mSeen.push_back(s);
    ::close(mResults);
    if (mPid > 0) ::waitpid(mPid, nullptr, 0);
  }
  // When the last picture seen was first shown for good (its first capture with no other one after it), or a
  // negative time when it was not seen for at least `holdMs`.
  double SettledMs(Clock::time_point from, double holdMs) const {
    if (mSeen.empty()) return -1;
    const uint64_t last = mSeen.back().hash;
    size_t first = mSeen.size() - 1;
    while (first > 0 && mSeen[first - 1].hash == last) --first;
    if (Ms(Clock::duration(mSeen.back().atNs - mSeen[first].atNs)) < holdMs) return -1;
    return Ms(Clock::time_point(Clock::duration(mSeen[first].atNs)) - from);
  }

 private:
  struct Seen {
    Clock::rep atNs;
    uint64_t hash;
  };
  static uint64_t Capture(Display* d, Window w, int width, int height) {
    XImage* img = XGetImage(d, w, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
    uint64_t hash = 1469598103934665603ull;
    if (!img) return 0;
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const unsigned char*>(img->data + static_cast<size_t>(y) * img->bytes_per_line);
      for (int i = 0; i < width * img->bits_per_pixel / 8; ++i) hash = (hash ^ row[i]) * 1099511628211ull;
    }
    XDestroyImage(img);
    return hash;
  }
  // The poller process: captures until the control pipe closes, then hands its records over.
  static void Poll(const std::string& server, Window parent, int width, int height, int control, int results) {
    Display* d = testsupport::ConnectPatiently(server);
    if (!d) return;
    Capture(d, parent, width, height);
    (void)!::write(results, "r", 1);
    char go = 0;
    if (::read(control, &go, 1) != 1) return;
    std::vector<Seen> seen;
    pollfd stop{control, POLLIN, 0};
    while (::poll(&stop, 1, 0) == 0) {
      const uint64_t hash = Capture(d, parent, width, height);
      seen.push_back({Clock::now().time_since_epoch().count(), hash});
      ::usleep(500);
    }
    for (const Seen& s : seen) (void)!::write(results, &s, sizeof s);
    XCloseDisplay(d);
  }

  pid_t mPid = -1;
  int mControl = -1, mResults = -1;
  std::vector<Seen> mSeen;
};

// The host's side in one run: the instance, the view and the run loop it plays.
class Host : public EditorToolHost {
 public:
  Host(const std::string& bundle, Display* display, Window parent)
      : EditorToolHost(bundle, display, parent, 48000.0, 480) {}

  void Open() {
    OpenEditor();
    mNextFrame = Clock::now() + std::chrono::milliseconds(kFrameMs);
    mNextIdle = Clock::now() + std::chrono::milliseconds(kIdleMs);
  }
  void Close() { CloseEditor(); }

  // The host's run loop until `until`: timers when due, the editor's connection when readable.
  void RunUntil(Clock::time_point until) {
    for (auto now = Clock::now(); now < until; now = Clock::now()) {
      if (now >= mNextIdle) {
        mFrame.runLoop.FireTimers(kIdleMs);
        mNextIdle += std::chrono::milliseconds(kIdleMs);
      }
      if (now >= mNextFrame) {
        mFrame.runLoop.FireTimers(kFrameMs);
        mNextFrame += std::chrono::milliseconds(kFrameMs);
      }
      WaitFor(std::min({mNextIdle, mNextFrame, until}));
    }
  }
  void RunFor(double ms) { RunUntil(Clock::now() + std::chrono::microseconds(static_cast<long long>(ms * 1000))); }

  // A drag of the bottom-right corner from draw scale `from` to `to`, in ten steps a frame or two apart, as a
  // hand moves it. The scale reached is `to` times the pointer's pixel ratio, to within a pixel.
  void DragCorner(float screenScale, float from, float to) {
    const std::vector<Window> kids = testsupport::ChildWindows(mDisplay, mParent);
    if (kids.empty()) return;
    const Window editor = kids.front();
    const float cornerX = (kEditorW - 8.f) * screenScale, cornerY = (kEditorH - 8.f) * screenScale;
    const int x0 = static_cast<int>(std::lround(cornerX * from)), y0 = static_cast<int>(std::lround(cornerY * from));
    const int x1 = static_cast<int>(std::lround(cornerX * to)), y1 = static_cast<int>(std::lround(cornerY * to));
    testsupport::SendPacedLeftDrag(mDisplay, editor, x0, y0, x1, y1, 10, [this] { RunFor(25); });
  }

 private:
  Clock::time_point mNextFrame, mNextIdle;
};

// One fresh process's opening; prints one line of figures for the parent to read.
int RunOnce(const std::string& bundle, float screenScale) {
  XSetErrorHandler(IgnoreXErrors);
  const char* server = std::getenv("DISPLAY");
  Display* display = nullptr;
  Window parent = 0;
  if (!server || !testsupport::OpenParentWindow(server, display, parent, 1600, 900)) return 1;
  // The poller first, while this process is still small.
  PicturePoller poller(server, parent, static_cast<int>(std::lround(kEditorW * screenScale)),
                       static_cast<int>(std::lround(kEditorH * screenScale)));
  try {
    Host host(bundle, display, parent);
    const double before = ResidentMB();
    const Clock::time_point start = Clock::now();
    poller.Start();
    host.Open();
    const Clock::time_point opened = Clock::now();
    host.RunUntil(opened + std::chrono::seconds(1));
    const double open = ResidentMB() - before;
    host.RunUntil(opened + std::chrono::milliseconds(1300));
    poller.Stop();
    const double firstFrameMs = poller.SettledMs(start, 1000.0);
    host.DragCorner(screenScale, 1.f, 1.5f);
    host.RunFor(1000);
    const double up = ResidentMB() - before;
    host.DragCorner(screenScale, 1.5f, 1.f);
    host.RunFor(1000);
    const double back = ResidentMB() - before;
    host.Close();
    host.RunFor(1000);
    const double closed = ResidentMB() - before;
    std::printf("%.1f %.1f %.1f %.1f %.1f %.1f\n", firstFrameMs, before, open, up, back, closed);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "editor_opening: %s\n", e.what());
    XCloseDisplay(display);
    return 1;
  }
  XCloseDisplay(display);
  return 0;
}

struct Figures {
  double firstFrameMs = 0, beforeMB = 0, openMB = 0, upMB = 0, backMB = 0, closedMB = 0;
};

bool Spawn(const char* self, const std::string& bundle, float screenScale, Figures& f) {
  int out[2];
  if (::pipe(out) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string scale = std::to_string(screenScale);
  const char* argv[] = {self, "--run", bundle.c_str(), scale.c_str(), nullptr};
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, self, &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; spawned == 0 && (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  std::istringstream in(text);
  return static_cast<bool>(in >> f.firstFrameMs >> f.beforeMB >> f.openMB >> f.upMB >> f.backMB >> f.closedMB);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : (v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && !std::strcmp(argv[1], "--run")) return RunOnce(argv[2], static_cast<float>(std::atof(argv[3])));
  int runs = 3;
  std::string bundle = SPANWRIGHT_VST3_BUNDLE;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
    else if (!std::strcmp(argv[i], "--bundle")) bundle = argv[i + 1];
  }
  // A screen wide enough for the editor at screen scale 2: pixels off the screen cannot be read back.
  testsupport::PrivateXServer server(/*quiet=*/true, "2560x1440x24");
  if (server.Name().empty()) {
    std::fprintf(stderr, "editor_opening: %s\n", testsupport::PrivateXServer::Unavailable());
    return 1;
  }
  Display* display = testsupport::ConnectPatiently(server.Name());
  if (!display) return 1;
  ::setenv("DISPLAY", server.Name().c_str(), 1);
  char self[4096];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = 0;

  std::printf("bundle %s, %d fresh processes per screen; RSS growth over the RSS before createView\n", bundle.c_str(),
              runs);
  std::printf("%-7s %4s %16s %12s %14s %14s %16s %12s\n", "screen", "run", "first frame ms", "RSS MB", "open +MB",
              "at 1.5 +MB", "back at 1 +MB", "closed +MB");
  int failures = 0;
  for (const int dpi : {96, 192}) {
    const float screenScale = dpi / 96.f;
    testsupport::SetScreenDpi(display, dpi);
    std::vector<Figures> all;
    for (int r = 1; r <= runs; ++r) {
      Figures f;
      if (!Spawn(self, bundle, screenScale, f)) {
        std::printf("%-7.0f %4d   (the run failed)\n", screenScale, r);
        ++failures;
        continue;
      }
      all.push_back(f);
      char first[32];
      if (f.firstFrameMs < 0)
        std::snprintf(first, sizeof first, "unsettled");
      else
        std::snprintf(first, sizeof first, "%.0f", f.firstFrameMs);
      std::printf("%-7.0f %4d %16s %12.1f %14.1f %14.1f %16.1f %12.1f\n", screenScale, r, first, f.beforeMB, f.openMB,
                  f.upMB, f.backMB, f.closedMB);
      std::fflush(stdout);
    }
    auto median = [&all](double Figures::*field) {
      std::vector<double> v;
      for (const Figures& f : all) v.push_back(f.*field);
      return Median(v);
    };
    std::printf("%-7.0f %4s %16.0f %12.1f %14.1f %14.1f %16.1f %12.1f\n", screenScale, "med",
                median(&Figures::firstFrameMs), median(&Figures::beforeMB), median(&Figures::openMB), median(&Figures::upMB),
                median(&Figures::backMB), median(&Figures::closedMB));
  }
  XCloseDisplay(display);
  return failures ? 1 : 0;
}
