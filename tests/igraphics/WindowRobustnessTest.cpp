// The X11 editor window under what real hosts and servers do to it: pointer motions that arrive several to a
// read, a parent window destroyed before the editor is closed or between two frames, and a host that keeps an
// X error handler of its own. Each window's fate is played out in a child process, so that a process ended by
// Xlib shows as a failed exit rather than ending the test run. Test thread only.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "Fixture.h"
#include "IGraphicsLinux.h"
#include "PrivateXServer.h"
#include "XTestHost.h"
#include "XWindowProbe.h"
// Xlib last: its macros (Bool, None, Status) would clash with the framework's names.
#include <X11/Xlib.h>

using namespace fixture;
using testsupport::PrivateXServer;
using testsupport::SendButton;

namespace {

// The host's side on its own connection: a parent window and an editor opened in it.
struct HostWindow {
  explicit HostWindow(const std::string& server) {
    if (!testsupport::OpenParentWindow(server, display, parent)) return;
    plug.mMakeGraphicsFunc = [this]() -> IGraphics* { return new IGraphicsLinux(plug, 600, 290, 60, 1.f); };
    plug.layout = [](IGraphics* g) {
      g->AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_BLACK, COLOR_BLACK, COLOR_BLACK, 17.f);
    };
  }
  ~HostWindow() {
    plug.CloseWindow();
    if (display) XCloseDisplay(display);
  }
  bool Open() { return display && plug.OpenWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(parent))); }
  IGraphicsLinux& UI() { return *static_cast<IGraphicsLinux*>(plug.GetUI()); }
  Window Child() const { return static_cast<Window>(static_cast<IGraphicsLinux*>(plug.GetUI())->GetWindow()); }
  // Lets what the host sent reach the editor's connection, then has the editor read it all in one go.
  void DeliverPending() {
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    UI().ProcessEvents();
  }
  // A few frames with everything redrawn, the editor reading its connection in between.
  void RunFrames(int n) {
    for (int i = 0; i < n; ++i) {
      plug.GetUI()->SetAllControlsDirty();
      UI().OnFrameTimer();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      UI().ProcessEvents();
    }
  }

  // The host destroys its window, and with it the editor's, while the editor is open.
  void DestroyParent() {
    XDestroyWindow(display, parent);
    XSync(display, False);
  }

  Display* display = nullptr;
  Window parent = 0;
  Plug plug;
};

// Dragging the corner from (595, 286) to (635, 306) window pixels at draw scale 1, the motions delivered
// `perRead` at a time. The editor's rule: min(635 / 595, 306 / 286) = 1.06723.
float ScaleAfterCornerDrag(const std::string& server, int steps, int perRead) {
  HostWindow host(server);
  if (!host.Open()) return -1.f;
  const Window child = host.Child();
  SendButton(host.display, child, ButtonPress, Button1, 595, 286);
  host.DeliverPending();
  int queued = 0;
  for (const auto& [x, y] : testsupport::DragSteps(595, 286, 635, 306, steps)) {
    testsupport::SendLeftMotion(host.display, child, x, y);
    if (++queued == perRead) {
      host.DeliverPending();
      queued = 0;
    }
  }
  if (queued) host.DeliverPending();
  SendButton(host.display, child, ButtonRelease, Button1, 635, 306, CurrentTime, Button1Mask);
  host.DeliverPending();
  return host.plug.GetUI()->GetDrawScale();
}

TEST(LinuxWindowEvents, CornerDragScaleDoesNotDependOnHowMotionsAreBatched) {
  PrivateXServer server;
  if (server.Name().empty()) GTEST_SKIP() << "Xvfb is not available";
  const float expected = 635.f / 595.f;
  struct Case {
    int steps, perRead;
  };
  for (const Case c : {Case{1, 1}, Case{4, 1}, Case{4, 4}, Case{4, 2}, Case{8, 8}}) {
    SCOPED_TRACE(testing::Message() << c.steps << " motions, " << c.perRead << " per read");
    EXPECT_NEAR(ScaleAfterCornerDrag(server.Name(), c.steps, c.perRead), expected, 1e-4);
  }
}

// --- X errors after the window exists ---

// Counts the errors a host's own handler is given.
std::atomic<int> gHostHandlerCalls{0};
int CountingHostHandler(Display*, XErrorEvent*) {
  gHostHandlerCalls.fetch_add(1);
  return 0;
}

// A request that fails on the host's own connection: destroying a window that does not exist.
void ForeignError(Display* d) {
  XDestroyWindow(d, static_cast<Window>(0x7ffff0));
  XSync(d, False);
}

class LinuxWindowErrors : public ::testing::Test {
 protected:
  void SetUp() override {
    if (server.Name().empty()) GTEST_SKIP() << "Xvfb is not available";
  }
  PrivateXServer server;
};

// The host destroys its window, and with it the editor's, before it closes the editor. Xlib's default handler
// would end the process at the editor's first failed request; the editor closes cleanly instead.
TEST_F(LinuxWindowErrors, ParentDestroyedBeforeClosingLeavesTheHostRunning) {
  EXPECT_EXIT(
      {
        HostWindow host(server.Name());
        if (!host.Open()) std::_Exit(3);
        host.RunFrames(2);
        host.DestroyParent();
        host.plug.CloseWindow();
        if (host.plug.GetUI() != nullptr || host.plug.uiCloses != 1) std::_Exit(4);
        // And the editor opens again in a new parent.
        host.parent = XCreateSimpleWindow(host.display, DefaultRootWindow(host.display), 0, 0, 700, 400, 0, 0, 0);
        XMapWindow(host.display, host.parent);
        XSync(host.display, False);
        if (!host.Open()) std::_Exit(5);
        host.RunFrames(2);
        host.plug.CloseWindow();
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// The parent goes while the editor keeps drawing and reading events, and the host closes it only later.
TEST_F(LinuxWindowErrors, ParentDestroyedBetweenFramesLeavesTheHostRunning) {
  EXPECT_EXIT(
      {
        HostWindow host(server.Name());
        if (!host.Open()) std::_Exit(3);
        host.RunFrames(2);
        host.DestroyParent();
        host.RunFrames(10);
        host.UI().Resize(600, 290, 1.2f);  // a resize of the window that has gone
        host.RunFrames(2);
        host.plug.CloseWindow();
        std::_Exit(host.plug.GetUI() == nullptr ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "");
}

// The handler is the process's: errors of the host's own requests still reach the host's handler, before,
// while and after the editor meets errors of its own, and a handler the host installs meanwhile stays.
TEST_F(LinuxWindowErrors, TheHostsHandlerKeepsTheHostsErrors) {
  EXPECT_EXIT(
      {
        HostWindow host(server.Name());
        XSetErrorHandler(CountingHostHandler);
        ForeignError(host.display);
        if (gHostHandlerCalls != 1) std::_Exit(3);
        if (!host.Open()) std::_Exit(4);
        host.RunFrames(2);
        // A host thread meets errors on its own connection while the editor, on this thread, meets its own.
        Display* other = testsupport::ConnectPatiently(server.Name());
        if (!other) std::_Exit(5);
        host.DestroyParent();
        std::thread hostThread([other] {
          for (int i = 0; i < 50; ++i) ForeignError(other);
        });
        host.RunFrames(20);
        hostThread.join();
        XCloseDisplay(other);
        if (gHostHandlerCalls != 51) std::_Exit(6);
        // The host's handler is in place again.
        XErrorHandler current = XSetErrorHandler(CountingHostHandler);
        if (current != CountingHostHandler) std::_Exit(7);
        ForeignError(host.display);
        if (gHostHandlerCalls != 52) std::_Exit(8);
        host.plug.CloseWindow();
        ForeignError(host.display);
        if (gHostHandlerCalls != 53) std::_Exit(9);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

std::atomic<int> gHostIOHandlerCalls{0};
int CountingHostIOHandler(Display*) {
  gHostIOHandlerCalls.fetch_add(1);
  return 0;
}
void HostKeepsGoing(Display*, void*) {}

// The editor's connection breaks (its server went away) while the host's loop keeps driving it. Xlib's
// default handler for a lost connection ends the process; the editor stops talking to the server instead and
// still closes, and the host's own handler for lost connections hears of its own connection only.
TEST(LinuxWindowLostServer, ALostConnectionLeavesTheHostRunning) {
  if (::access("/usr/bin/Xvfb", X_OK) != 0) GTEST_SKIP() << "Xvfb is not available";
  for (const bool hostHandler : {false, true}) {
    SCOPED_TRACE(hostHandler ? "host with a handler of its own" : "Xlib's default handler");
    EXPECT_EXIT(
        {
          auto own = std::make_unique<PrivateXServer>();
          if (own->Name().empty()) std::_Exit(2);
          auto* host = new HostWindow(own->Name());  // never destroyed: its connection breaks too
          if (hostHandler) {
            XSetIOErrorHandler(CountingHostIOHandler);
            XSetIOErrorExitHandler(host->display, HostKeepsGoing, nullptr);
          }
          if (!host->Open()) std::_Exit(3);
          host->RunFrames(2);
          own.reset();  // the server goes
          host->RunFrames(5);
          host->UI().Resize(600, 290, 1.2f);
          host->RunFrames(2);
          host->plug.CloseWindow();
          if (host->plug.GetUI() != nullptr) std::_Exit(4);
          if (!hostHandler) std::_Exit(0);
          if (gHostIOHandlerCalls != 0) std::_Exit(5);
          XSync(host->display, False);  // the host finds its own connection broken
          std::_Exit(gHostIOHandlerCalls == 1 ? 0 : 6);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
