// The bundle's editor view under what happens to real hosts' windows: a corner drag whose motions the host's
// loop hands over several at a time, and a parent window that the host destroys before removed() or while the
// view keeps drawing. Destroyed parents are played out in a child process, so that a host ended by Xlib shows
// as a failed exit. Test thread only (it plays the host's user-interface thread).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "PrivateXServer.h"
#include "PluginFixture.h"
// Xlib last: its macros (Bool, None, Status) would clash with the names above.
#include "XTestHost.h"
#include "XWindowProbe.h"

using namespace testhost;
using testsupport::PrivateXServer;

namespace {


class ViewWindowFate : public BundleTest {
 public:
  void SetUp() override {
    if (server.Name().empty()) GTEST_SKIP() << "Xvfb is not available";
    BundleTest::SetUp();
  }

  // A host on its own connection with an instance whose view is attached to a fresh parent window.
  struct Host {
    Host(IPluginFactory* factory, const std::string& server) : plug(factory, kClassId) {
      ok = testsupport::OpenParentWindow(server, display, parent);
      view = plug.controller->createView("editor");
      ok = ok && view && view->setFrame(&frame) == kResultOk &&
           view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), kX11) == kResultOk;
      if (ok) child = testsupport::ChildWindows(display, parent).at(0);
    }
    ~Host() {
      if (view) {
        view->removed();
        view->setFrame(nullptr);
        view->release();
      }
      if (display) XCloseDisplay(display);
    }
    // The host's window goes away under the attached view, as when the host closes it without asking.
    void DestroyParent() {
      XDestroyWindow(display, parent);
      XSync(display, False);
    }
    // Lets what the host sent reach the editor's connection, then lets the loop report it readable once.
    void DeliverPending() {
      XSync(display, False);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      frame.runLoop.FireEvents();
    }
    void Ticks(int n) { frame.runLoop.Rounds(n); }

    Instance plug;
    FakeFrame frame;
    IPlugView* view = nullptr;
    Display* display = nullptr;
    Window parent = 0, child = 0;
    bool ok = false;
  };

  PrivateXServer server;
};

// From (595, 286) to (635, 306) in the corner resizer at scale 1: draw scale min(635/595, 306/286) = 1.0672,
// so the host is asked for 640 x 309 however the four motions reach the view.
TEST_F(ViewWindowFate, CornerDragGivesOneSizeHoweverTheMotionsAreBatched) {
  for (int perRead : {1, 2, 4}) {
    SCOPED_TRACE(testing::Message() << perRead << " motions per read");
    Host host(factory, server.Name());
    ASSERT_TRUE(host.ok);
    testsupport::SendButton(host.display, host.child, ButtonPress, Button1, 595, 286);
    host.DeliverPending();
    int queued = 0;
    for (const auto& [x, y] : testsupport::DragSteps(595, 286, 635, 306, 4)) {
      testsupport::SendLeftMotion(host.display, host.child, x, y);
      if (++queued == perRead) {
        host.DeliverPending();
        queued = 0;
      }
    }
    testsupport::SendButton(host.display, host.child, ButtonRelease, Button1, 635, 306, CurrentTime, Button1Mask);
    host.DeliverPending();
    ASSERT_FALSE(host.frame.resizes.empty());
    const ViewRect last = host.frame.resizes.back();
    EXPECT_EQ(last.right - last.left, 640);
    EXPECT_EQ(last.bottom - last.top, 309);
    ViewRect size{};
    ASSERT_EQ(host.view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right, 640);
    EXPECT_EQ(size.bottom, 309);
  }
}

TEST_F(ViewWindowFate, ParentDestroyedBeforeRemovedLeavesTheHostRunning) {
  EXPECT_EXIT(
      {
        {
          Host host(factory, server.Name());
          if (!host.ok) std::_Exit(3);
          host.Ticks(3);
          host.DestroyParent();
          if (host.view->removed() != kResultOk) std::_Exit(4);
          if (!host.frame.runLoop.timers.empty() || !host.frame.runLoop.watches.empty()) std::_Exit(5);
        }
        // The same instance type opens again in a new window.
        Host again(factory, server.Name());
        if (!again.ok) std::_Exit(6);
        again.Ticks(3);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ViewWindowFate, ParentDestroyedBetweenFramesLeavesTheHostRunning) {
  EXPECT_EXIT(
      {
        Host host(factory, server.Name());
        if (!host.ok) std::_Exit(3);
        host.Ticks(3);
        host.DestroyParent();
        host.Ticks(20);
        if (host.view->removed() != kResultOk) std::_Exit(4);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
