// The editor view as Linux hosts drive it: created through the controller of the loaded bundle, given the host's
// frame and run loop, attached to a real X11 window on a private Xvfb server, ticked by the run loop's timers,
// resized from its own corner and taken down again, including the orders and omissions hosts are known for.
// Test thread only (it plays the host's user-interface thread).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "PrivateXServer.h"
#include "PluginFixture.h"
// Xlib last: its macros (Bool, None, Status) would clash with the names above.
#include "XWindowProbe.h"

using namespace testhost;
using testsupport::Eventually;
using testsupport::PrivateXServer;

namespace {

// The correlation meter's strip in the editor: (35.5, 200) to (264.5, 209).
constexpr int kCorrLeft = 36, kCorrRight = 264, kCorrRow = 204;

bool SameRect(const ViewRect& r, int32_t w, int32_t h) { return r.left == 0 && r.top == 0 && r.right == w && r.bottom == h; }

// An instance with its controller, no X server needed.
class ViewTest : public InstanceTest {
 public:
  IPlugView* NewView() { return plug->controller->createView("editor"); }
};

TEST_F(ViewTest, CreateViewGivesAnEditorViewOnlyForTheEditorName) {
  EXPECT_EQ(plug->controller->createView(nullptr), nullptr);
  EXPECT_EQ(plug->controller->createView("Editor"), nullptr);
  EXPECT_EQ(plug->controller->createView("editorx"), nullptr);

  IPlugView* view = NewView();
  ASSERT_NE(view, nullptr);
  void* obj = nullptr;
  ASSERT_EQ(view->queryInterface(Iids::IPlugView.id(), &obj), kResultOk);
  EXPECT_EQ(obj, view);
  void* unknown = nullptr;
  ASSERT_EQ(view->queryInterface(Iids::FUnknown.id(), &unknown), kResultOk);
  EXPECT_EQ(unknown, view);
  void* none = &obj;
  EXPECT_EQ(view->queryInterface(Iids::IEditController.id(), &none), kNoInterface);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(view->release(), 2u);
  EXPECT_EQ(view->release(), 1u);
  EXPECT_EQ(view->release(), 0u);
}

TEST_F(ViewTest, PlatformSizeAndConstraintsFollowTheConfiguration) {
  IPlugView* view = NewView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->isPlatformTypeSupported(kX11), kResultTrue);
  for (const char* other : {"HWND", "NSView", "HIView", "UIView", "X11EmbedWindowIDx", "x11embedwindowid", ""})
    EXPECT_EQ(view->isPlatformTypeSupported(other), kResultFalse) << other;
  EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);

  ViewRect size{1, 2, 3, 4};
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_TRUE(SameRect(size, 600, 290));
  EXPECT_NE(view->getSize(nullptr), kResultOk);
  // The host may not resize: whatever it proposes, the editor's own size is the only one allowed.
  EXPECT_EQ(view->canResize(), kResultFalse);
  for (ViewRect proposal : {ViewRect{0, 0, 1000, 800}, ViewRect{0, 0, 300, 145}, ViewRect{10, 20, 10, 20}}) {
    const int32_t left = proposal.left, top = proposal.top;
    EXPECT_EQ(view->checkSizeConstraint(&proposal), kResultTrue);
    EXPECT_EQ(proposal.right - proposal.left, 600);
    EXPECT_EQ(proposal.bottom - proposal.top, 290);
    EXPECT_EQ(proposal.left, left);
    EXPECT_EQ(proposal.top, top);
  }
  EXPECT_NE(view->checkSizeConstraint(nullptr), kResultOk);
  ViewRect bigger{0, 0, 800, 400};
  EXPECT_EQ(view->onSize(&bigger), kResultOk);
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_TRUE(SameRect(size, 600, 290)) << "a host resize changes nothing";
  EXPECT_EQ(view->onFocus(1), kResultOk);
  EXPECT_EQ(view->release(), 0u);
}

// Ardour's probe: create, ask for the platform, release. Nothing opens, nothing is registered, and a frame the
// host set is released again.
TEST_F(ViewTest, ProbingAndReleasingWithoutAttachingLeavesNothingBehind) {
  FakeFrame frame;
  IPlugView* view = NewView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->isPlatformTypeSupported(kX11), kResultTrue);
  ASSERT_EQ(view->setFrame(&frame), kResultOk);
  EXPECT_EQ(frame.refs, 2u);
  EXPECT_EQ(view->removed(), kResultFalse) << "nothing was attached";
  EXPECT_TRUE(frame.runLoop.timers.empty());
  EXPECT_TRUE(frame.runLoop.watches.empty());
  EXPECT_EQ(view->release(), 0u);
  EXPECT_EQ(frame.refs, 1u);
  EXPECT_EQ(frame.runLoop.refs, 1u);
}

TEST_F(ViewTest, AttachRefusesOtherPlatformsAndNoParent) {
  FakeFrame frame;
  IPlugView* view = NewView();
  ASSERT_EQ(view->setFrame(&frame), kResultOk);
  EXPECT_NE(view->attached(reinterpret_cast<void*>(uintptr_t{0x1234}), "HWND"), kResultOk);
  EXPECT_NE(view->attached(nullptr, kX11), kResultOk);
  EXPECT_TRUE(frame.runLoop.timers.empty());
  EXPECT_EQ(view->setFrame(nullptr), kResultOk);
  EXPECT_EQ(view->release(), 0u);
  EXPECT_EQ(frame.refs, 1u);
}

// ---- on a real X server ----

class EditorWindowTest : public ViewTest {
 public:
  void SetUp() override {
    ViewTest::SetUp();
    if (server.Name().empty()) GTEST_SKIP() << PrivateXServer::Unavailable();
    ASSERT_TRUE(testsupport::OpenParentWindow(server.Name(), display, parent));
  }
  void TearDown() override {
    if (display) XCloseDisplay(display);
    ViewTest::TearDown();
  }
  void* Parent() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(parent)); }

  std::vector<Window> Children() { return testsupport::ChildWindows(display, parent); }
  bool WindowSizeIs(Window w, int width, int height) { return testsupport::WindowSizeIs(display, w, width, height); }
  // Where the correlation meter's light pill stands along its strip, in window pixels (-1 if none shows).
  double PillCentre(Window w) { return testsupport::LightCentre(display, w, kCorrLeft, kCorrRight, kCorrRow); }
  // Half a second of a sine, with the right channel the left times sign: +1 fully correlated, -1 opposed.
  // The meter follows the output's smoothed levels, so opposed channels move it well left of the middle.
  void ProcessSine(float sign) {
    StereoBlock<float> block(441);
    for (int b = 0; b < 50; ++b) {
      for (int i = 0; i < 441; ++i) {
        block.inL[i] = 0.5f * std::sin(0.03f * static_cast<float>(b * 441 + i));
        block.inR[i] = sign * block.inL[i];
      }
      ASSERT_EQ(block.Process(plug->processor), kResultOk);
    }
  }

  PrivateXServer server;
  Display* display = nullptr;
  Window parent = 0;
};

TEST_F(EditorWindowTest, AttachedViewShowsTheEditorAndRegistersWithTheRunLoop) {
  FakeFrame frame;
  IPlugView* view = NewView();
  ASSERT_EQ(view->setFrame(&frame), kResultOk);
  ASSERT_EQ(view->attached(Parent(), kX11), kResultOk);

  const std::vector<Window> kids = Children();
  ASSERT_EQ(kids.size(), 1u);
  EXPECT_TRUE(WindowSizeIs(kids[0], 600, 290));
  XWindowAttributes attrs;
  ASSERT_TRUE(XGetWindowAttributes(display, kids[0], &attrs));
  EXPECT_EQ(attrs.map_state, IsViewable);
  ViewRect size{};
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_TRUE(SameRect(size, 600, 290));

  // XEmbed: protocol version 0, mapped.
  const Atom info = XInternAtom(display, "_XEMBED_INFO", True);
  ASSERT_NE(info, 0u);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(display, kids[0], info, 0, 2, False, AnyPropertyType, &type, &format, &count, &after,
                               &data), Success);
  ASSERT_EQ(format, 32);
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(reinterpret_cast<long*>(data)[0], 0);
  EXPECT_EQ(reinterpret_cast<long*>(data)[1], 1);
  XFree(data);

  // The run loop: the X connection and two timers, the frame timer and the framework's 20 ms one.
  ASSERT_EQ(frame.runLoop.watches.size(), 1u);
  EXPECT_GE(frame.runLoop.watches[0].fd, 0);
  EXPECT_EQ(frame.runLoop.Periods(), (std::vector<uint64_t>{kFrameMs, kIdleMs}));
  EXPECT_EQ(frame.refs, 2u);
  EXPECT_EQ(frame.runLoop.refs, 2u) << "the view holds the run loop it was given";
  frame.runLoop.FireEvents();  // nothing pending: harmless

  // Taking it down: everything unregistered, the run loop released, no window left.
  ASSERT_EQ(view->removed(), kResultOk);
  EXPECT_TRUE(frame.runLoop.timers.empty());
  EXPECT_TRUE(frame.runLoop.watches.empty());
  EXPECT_FALSE(frame.runLoop.closedBeforeUnregister) << "the X connection was closed while the host watched it";
  EXPECT_EQ(frame.runLoop.refs, 1u);
  EXPECT_TRUE(Eventually([&] { return Children().empty(); }));
  EXPECT_EQ(view->setFrame(nullptr), kResultOk);
  EXPECT_EQ(frame.refs, 1u);
  EXPECT_EQ(view->release(), 0u);
}

// The framework timer passes the meter values of the last processed block to the editor, the frame timer shows
// them; without the timer, processing alone changes nothing on screen.
TEST_F(EditorWindowTest, TimersCarryTheMetersToTheScreen) {
  ASSERT_EQ(plug->Setup(44100.0, 441), kResultOk);
  plug->Start();
  FakeFrame frame;
  IPlugView* view = NewView();
  ASSERT_EQ(view->setFrame(&frame), kResultOk);
  ASSERT_EQ(view->attached(Parent(), kX11), kResultOk);
  const Window child = Children().at(0);
  auto tick = [&] {
    frame.runLoop.FireTimers(kIdleMs);
    frame.runLoop.FireTimers(kFrameMs);
  };

  ProcessSine(+1.f);
  tick();
  ASSERT_TRUE(Eventually([&] { return PillCentre(child) > 240; })) << "correlated: pill at the right end, at "
                                                                     << PillCentre(child);
  ProcessSine(-1.f);
  frame.runLoop.FireTimers(kFrameMs);  // frames alone: the meter stays
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_GT(PillCentre(child), 240);
  tick();
  ASSERT_TRUE(Eventually([&] { return PillCentre(child) >= 0 && PillCentre(child) < 120; }))
      << "opposed: pill left of the middle, at " << PillCentre(child);

  ASSERT_EQ(view->removed(), kResultOk);
  ASSERT_EQ(view->setFrame(nullptr), kResultOk);
  EXPECT_EQ(view->release(), 0u);
}

// Dragging the editor's corner scales the editor; the host's frame is asked to follow, up to the largest scale.
TEST_F(EditorWindowTest, CornerResizeAsksTheHostFrame) {
  FakeFrame frame;
  IPlugView* view = NewView();
  ASSERT_EQ(view->setFrame(&frame), kResultOk);
  ASSERT_EQ(view->attached(Parent(), kX11), kResultOk);
  const Window child = Children().at(0);

  // From inside the corner resizer to well beyond the largest scale.
  testsupport::SendLeftDrag(display, child, 590, 280, 1180, 560);
  ASSERT_TRUE(Eventually([&] {
    frame.runLoop.FireEvents();
    return !frame.resizes.empty();
  }));
  EXPECT_TRUE(SameRect(frame.resizes.back(), 900, 435)) << frame.resizes.back().right << "x" << frame.resizes.back().bottom;
  ViewRect size{};
  ASSERT_EQ(view->getSize(&size), kResultOk);
  EXPECT_TRUE(SameRect(size, 900, 435));
  EXPECT_TRUE(Eventually([&] { return WindowSizeIs(child, 900, 435); }));
  ViewRect proposal{0, 0, 600, 290};
  EXPECT_EQ(view->checkSizeConstraint(&proposal), kResultTrue);
  EXPECT_TRUE(SameRect(proposal, 900, 435));

  // Closed and opened again: the editor comes back at the size it had.
  ASSERT_EQ(view->removed(), kResultOk);
  ASSERT_EQ(view->setFrame(nullptr), kResultOk);
  EXPECT_EQ(view->release(), 0u);
  IPlugView* again = NewView();
  ASSERT_EQ(again->getSize(&size), kResultOk);
  EXPECT_TRUE(SameRect(size, 900, 435));
  ASSERT_EQ(again->attached(Parent(), kX11), kResultOk);
  const std::vector<Window> kids = Children();
  ASSERT_EQ(kids.size(), 1u);
  EXPECT_TRUE(WindowSizeIs(kids[0], 900, 435));
  EXPECT_EQ(again->removed(), kResultOk);
  EXPECT_EQ(again->release(), 0u);
}

// Orders and omissions hosts are known for.
TEST_F(EditorWindowTest, HostQuirksAreSurvived) {
  struct Case {
    const char* name;
    std::function<void(EditorWindowTest&, IPlugView*, FakeFrame&)> run;
  };
  const Case cases[] = {
      {"frame set only after attaching",
       [](EditorWindowTest& t, IPlugView* view, FakeFrame& frame) {
         ASSERT_EQ(view->attached(t.Parent(), kX11), kResultOk);
         EXPECT_EQ(t.Children().size(), 1u);
         EXPECT_TRUE(frame.runLoop.timers.empty());
         ASSERT_EQ(view->setFrame(&frame), kResultOk);
         EXPECT_EQ(frame.runLoop.Periods(), (std::vector<uint64_t>{kFrameMs, kIdleMs}));
         EXPECT_EQ(frame.runLoop.watches.size(), 1u);
         ASSERT_EQ(view->removed(), kResultOk);
       }},
      {"attached twice",
       [](EditorWindowTest& t, IPlugView* view, FakeFrame& frame) {
         ASSERT_EQ(view->setFrame(&frame), kResultOk);
         ASSERT_EQ(view->attached(t.Parent(), kX11), kResultOk);
         EXPECT_NE(view->attached(t.Parent(), kX11), kResultOk);
         EXPECT_EQ(t.Children().size(), 1u);
         EXPECT_EQ(frame.runLoop.timers.size(), 2u);
         ASSERT_EQ(view->removed(), kResultOk);
         EXPECT_EQ(view->removed(), kResultFalse);
       }},
      {"removed and attached again",
       [](EditorWindowTest& t, IPlugView* view, FakeFrame& frame) {
         ASSERT_EQ(view->setFrame(&frame), kResultOk);
         for (int round = 0; round < 2; ++round) {
           ASSERT_EQ(view->attached(t.Parent(), kX11), kResultOk);
           EXPECT_EQ(t.Children().size(), 1u);
           EXPECT_EQ(frame.runLoop.Periods(), (std::vector<uint64_t>{kFrameMs, kIdleMs}));
           ASSERT_EQ(view->removed(), kResultOk);
           EXPECT_TRUE(frame.runLoop.timers.empty());
         }
       }},
      {"a second view while the first shows the editor",
       [](EditorWindowTest& t, IPlugView* view, FakeFrame& frame) {
         ASSERT_EQ(view->setFrame(&frame), kResultOk);
         ASSERT_EQ(view->attached(t.Parent(), kX11), kResultOk);
         IPlugView* second = t.NewView();
         ASSERT_NE(second, nullptr);
         EXPECT_NE(second->attached(t.Parent(), kX11), kResultOk);
         EXPECT_EQ(second->removed(), kResultFalse);
         EXPECT_EQ(second->release(), 0u);
         EXPECT_EQ(t.Children().size(), 1u);
         EXPECT_EQ(frame.runLoop.timers.size(), 2u) << "the first view keeps its registrations";
         ASSERT_EQ(view->removed(), kResultOk);
       }},
      {"a frame without a run loop",
       [](EditorWindowTest& t, IPlugView* view, FakeFrame&) {
         FakeFrame bare(false);
         ASSERT_EQ(view->setFrame(&bare), kResultOk);
         ASSERT_EQ(view->attached(t.Parent(), kX11), kResultOk);
         EXPECT_EQ(t.Children().size(), 1u);
         ASSERT_EQ(view->removed(), kResultOk);
         ASSERT_EQ(view->setFrame(nullptr), kResultOk);
         EXPECT_EQ(bare.refs, 1u);
       }},
      {"frame cleared while attached",
       [](EditorWindowTest& t, IPlugView* view, FakeFrame& frame) {
         ASSERT_EQ(view->setFrame(&frame), kResultOk);
         ASSERT_EQ(view->attached(t.Parent(), kX11), kResultOk);
         ASSERT_EQ(view->setFrame(nullptr), kResultOk);
         EXPECT_TRUE(frame.runLoop.timers.empty());
         EXPECT_TRUE(frame.runLoop.watches.empty());
         EXPECT_EQ(frame.runLoop.refs, 1u);
         ASSERT_EQ(view->removed(), kResultOk);
       }},
      {"released while attached",
       [](EditorWindowTest& t, IPlugView* view, FakeFrame& frame) {
         ASSERT_EQ(view->setFrame(&frame), kResultOk);
         ASSERT_EQ(view->attached(t.Parent(), kX11), kResultOk);
         EXPECT_EQ(t.Children().size(), 1u);
         // No removed(): the frame is cleared and the view released while it still shows the editor.
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeFrame frame;
    IPlugView* view = NewView();
    ASSERT_NE(view, nullptr);
    c.run(*this, view, frame);
    view->setFrame(nullptr);
    EXPECT_EQ(view->release(), 0u);
    EXPECT_TRUE(Eventually([&] { return Children().empty(); })) << "no window remains";
    EXPECT_TRUE(frame.runLoop.timers.empty());
    EXPECT_TRUE(frame.runLoop.watches.empty());
    EXPECT_EQ(frame.refs, 1u);
  }
  // After all that the editor still opens normally.
  FakeFrame frame;
  IPlugView* view = NewView();
  ASSERT_EQ(view->setFrame(&frame), kResultOk);
  ASSERT_EQ(view->attached(Parent(), kX11), kResultOk);
  EXPECT_EQ(Children().size(), 1u);
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(view->setFrame(nullptr), kResultOk);
  EXPECT_EQ(view->release(), 0u);
}

}  // namespace
