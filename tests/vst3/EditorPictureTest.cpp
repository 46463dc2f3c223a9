// The editor's window through the bundle, pixel for pixel against the pictures the editor has always shown
// (recorded as FNV-1a sums of the window's pixels): on screens of scale 1 and 2, after a corner drag to draw
// scale 1.5, with the editors of two instances open at once and one of them closed, and when the
// editor goes, or its window is taken away, while its images are still being decoded. Runs on a private Xvfb;
// test thread only (it plays the host's user-interface thread).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "PrivateXServer.h"
#include "PluginFixture.h"
// Xlib last: its macros (Bool, None, Status) would clash with the names above.
#include "EditorPixels.h"
#include "XTestHost.h"
#include "XWindowProbe.h"

using namespace testhost;

namespace {

// The pictures at default values, meters still: 600 x 290 and 900 x 435 on a screen of scale 1, 1200 x 580 on
// one of scale 2.
constexpr uint64_t kPictureAt1 = 0x4151f33881bdd5fbull;
constexpr uint64_t kPictureAt1_5 = 0xc7519ebf6a7acc06ull;
constexpr uint64_t kPictureOnScreen2 = 0x2b68e8591492683full;

uint64_t Sum(const testsupport::Frame& f) {
  uint64_t hash = 1469598103934665603ull;
  for (uint32_t p : f.pixels)
    for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ ((p >> shift) & 0xFF)) * 1099511628211ull;
  return hash;
}

class EditorPicture : public BundleTest {
 public:
  void SetUp() override {
    if (server.Name().empty()) GTEST_SKIP() << testsupport::PrivateXServer::Unavailable();
    BundleTest::SetUp();
    ASSERT_TRUE(testsupport::OpenParentWindow(server.Name(), display, root));
    testsupport::SetScreenDpi(display, 96);
  }
  void TearDown() override {
    BundleTest::TearDown();
    if (display) XCloseDisplay(display);
  }

  // An instance whose view is attached to a parent window of its own, played by the host's loop.
  struct Editor {
    // top: where the parent window stands on the screen; two editors shown at once must not overlap.
    Editor(IPluginFactory* factory, Display* d, int top = 0) : plug(factory, kClassId), display(d) {
      parent = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, top, 1300, 700, 0, 0, 0);
      XMapWindow(d, parent);
      XSync(d, False);
      view = plug.controller->createView("editor");
      ok = view && view->setFrame(&frame) == kResultOk &&
           view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), kX11) == kResultOk;
      if (ok) child = testsupport::ChildWindows(d, parent).at(0);
    }
    ~Editor() {
      Close();
      if (parent) XDestroyWindow(display, parent);
      XSync(display, False);
    }
    void Close() {
      if (!view) return;
      view->removed();
      view->setFrame(nullptr);
      view->release();
      view = nullptr;
    }
    void Ticks(int n) { frame.runLoop.Rounds(n); }
    // What the window shows once two looks a few frames apart agree.
    uint64_t Picture() {
      uint64_t last = 0;
      for (int tries = 0; tries < 40; ++tries) {
        Ticks(4);
        const uint64_t now = Sum(testsupport::Capture(display, child));
        if (now == last) return now;
        last = now;
      }
      return last;
    }
    // A hand's drag of the bottom-right corner at draw scale 1 on a screen of scale 1, from (592, 282) to
    // (888, 423): draw scale 888 / 592 = 423 / 282 = 1.5 exactly. Frames are drawn between its steps.
    void DragCornerTo1_5() {
      const int x0 = 592, y0 = 282, x1 = 888, y1 = 423;
      testsupport::SendPacedLeftDrag(display, child, x0, y0, x1, y1, 6, [this] { Ticks(2); });
      Ticks(2);
    }

    Instance plug;
    FakeFrame frame;
    Display* display;
    IPlugView* view = nullptr;
    Window parent = 0, child = 0;
    bool ok = false;
  };

  // Wide enough for the editor at screen scale 2: pixels off the screen cannot be read back.
  testsupport::PrivateXServer server{false, "2048x1536x24"};
  Display* display = nullptr;
  Window root = 0;
};

TEST_F(EditorPicture, TheWindowShowsThePictureItAlwaysShowed) {
  {
    Editor editor(factory, display);
    ASSERT_TRUE(editor.ok);
    EXPECT_EQ(editor.Picture(), kPictureAt1) << std::hex << editor.Picture();
    editor.DragCornerTo1_5();
    EXPECT_EQ(editor.Picture(), kPictureAt1_5) << std::hex << editor.Picture();
  }
  testsupport::SetScreenDpi(display, 192);
  Editor editor(factory, display);
  ASSERT_TRUE(editor.ok);
  EXPECT_EQ(editor.Picture(), kPictureOnScreen2) << std::hex << editor.Picture();
}

TEST_F(EditorPicture, TwoEditorsOpenAtOnceAndOneClosedLeaveTheOtherAsItWas) {
  auto first = std::make_unique<Editor>(factory, display);
  Editor second(factory, display, 720);
  ASSERT_TRUE(first->ok && second.ok);
  EXPECT_EQ(first->Picture(), kPictureAt1);
  EXPECT_EQ(second.Picture(), kPictureAt1);
  // The other editor at another scale, then gone: what stays open draws at either scale as ever.
  first->DragCornerTo1_5();
  EXPECT_EQ(first->Picture(), kPictureAt1_5);
  EXPECT_EQ(second.Picture(), kPictureAt1);
  first.reset();
  EXPECT_EQ(second.Picture(), kPictureAt1);
  second.DragCornerTo1_5();
  EXPECT_EQ(second.Picture(), kPictureAt1_5);
}

TEST_F(EditorPicture, AnEditorClosedOrItsWindowTakenWhileItsImagesDecodeLeavesTheHostRunning) {
  EXPECT_EXIT(
      {
        // A connection of this process's own: the test's is shared with the process it was forked from.
        Display* d = testsupport::ConnectPatiently(server.Name());
        if (!d) std::_Exit(2);
        for (int round = 0; round < 3; ++round) {
          {
            Editor editor(factory, d);  // closed before any frame
            if (!editor.ok) std::_Exit(3);
          }
          {
            Editor editor(factory, d);
            if (!editor.ok) std::_Exit(4);
            XDestroyWindow(d, editor.parent);  // the host's window goes before any frame
            editor.parent = 0;
            XSync(d, False);
            editor.Ticks(5);
            if (editor.view->removed() != kResultOk) std::_Exit(5);
          }
        }
        // The next editor shows its picture as ever.
        Editor editor(factory, d);
        if (!editor.ok || editor.Picture() != kPictureAt1) std::_Exit(6);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
