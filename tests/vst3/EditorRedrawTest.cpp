// The VST3 editor's window as a host shows it, redrawn piece by piece while the host moves parameters: what the
// window holds afterwards must equal what a freshly opened editor draws for the same state, at the draw scales
// the corner reaches and on screens of scale 1 and 2. Runs on a private Xvfb; test thread only (it plays the
// host's user-interface thread).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "PrivateXServer.h"
#include "PluginFixture.h"
// Xlib last: its macros (Bool, None, Status) would clash with the names above.
#include "XWindowProbe.h"
#include <X11/Xatom.h>

using namespace testhost;
using testsupport::Eventually;

namespace {

// Parameter ids: the parameter indices.
constexpr uint32_t kWidthId = 0, kSpeedId = 3, kFrequencyId = 4, kBassMonoId = 5, kGainTrimId = 6;

class EditorRedrawTest : public InstanceTest {
 public:
  void SetUp() override {
    if (server.Name().empty()) GTEST_SKIP() << "Xvfb is not available";
    ASSERT_TRUE(testsupport::OpenParentWindow(server.Name(), display, parent));
    InstanceTest::SetUp();
  }
  void TearDown() override {
    InstanceTest::TearDown();
    if (display) XCloseDisplay(display);
  }

  // The screen's scale as desktops announce it, read by an editor when it connects.
  void SetScreenDpi(int dpi) {
    const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.c_str()), static_cast<int>(resources.size()));
    XSync(display, False);
  }

  Window Child() {
    const std::vector<Window> kids = testsupport::ChildWindows(display, parent);
    return kids.empty() ? 0 : kids.front();
  }

  // The window's pixels once two looks a little apart agree (the editor's own connection may still be
  // drawing).
  std::vector<uint32_t> Pixels(Window w) {
    std::vector<uint32_t> last;
    for (int tries = 0; tries < 50; ++tries) {
      XWindowAttributes a;
      XSync(display, False);
      if (!XGetWindowAttributes(display, w, &a)) return {};
      XImage* img = XGetImage(display, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                              AllPlanes, ZPixmap);
      if (!img) return {};
      std::vector<uint32_t> now;
      now.reserve(static_cast<size_t>(a.width) * a.height);
      for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) now.push_back(static_cast<uint32_t>(XGetPixel(img, x, y) & 0xFFFFFF));
      XDestroyImage(img);
      if (now == last) return now;
      last = std::move(now);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return last;
  }

  testsupport::PrivateXServer server;
  Display* display = nullptr;
  Window parent = 0;
};

// The parent window is 1100 x 700 on a 1024 x 768 screen: every editor size here fits on it.
TEST_F(EditorRedrawTest, HostChangesLeaveTheWindowAsAFreshEditorDrawsIt) {
  // In this order: the editor reopens at the draw scale it last closed with.
  const struct Setting {
    int dpi;            // 96: screen scale 1, 192: screen scale 2
    double dragFactor;  // how far the corner is dragged towards or away from the window's origin (1: not)
    int width, height;  // the window's size in pixels then
  } settings[] = {{96, 1.0, 600, 290}, {96, 2.0, 900, 435}, {96, 0.3, 402, 194}, {192, 1.0, 804, 389}};
  // The editor opens (and is resized) showing the widest texts, "-5.0 dB" overfilling its strip; the host
  // then moves every value-text control and the switch that greys a knob.
  const struct Change {
    uint32_t id;
    double normalized;
  } opening[] = {{kGainTrimId, 0.0}, {kWidthId, 1.0}, {kSpeedId, 0.0}, {kFrequencyId, 1.0}, {kBassMonoId, 0.0}},
    changes[] = {
      {kGainTrimId, 1.0},  {kGainTrimId, 0.01}, {kSpeedId, 1.0},     {kFrequencyId, 0.0},
      {kBassMonoId, 1.0},  {kWidthId, 0.0},     {kWidthId, 0.185},   {kGainTrimId, 0.5},
      {kFrequencyId, 0.33}, {kSpeedId, 0.47},
  };
  for (const Setting& s : settings) {
    SCOPED_TRACE("screen dpi " + std::to_string(s.dpi) + ", window " + std::to_string(s.width) + "x" +
                 std::to_string(s.height));
    SetScreenDpi(s.dpi);
    for (const Change& c : opening) ASSERT_EQ(plug->controller->setParamNormalized(c.id, c.normalized), kResultOk);

    FakeFrame frame;
    IPlugView* view = plug->controller->createView("editor");
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->setFrame(&frame), kResultOk);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), kX11), kResultOk);
    Window child = Child();
    ASSERT_NE(child, 0u);
    frame.runLoop.FireTimers(kFrameMs);
    if (s.dragFactor != 1.0) {
      XWindowAttributes a;
      ASSERT_TRUE(XGetWindowAttributes(display, child, &a));
      const int x0 = a.width - 3, y0 = a.height - 3;
      testsupport::SendLeftDrag(display, child, x0, y0, static_cast<int>(x0 * s.dragFactor),
                                static_cast<int>(y0 * s.dragFactor));
      ASSERT_TRUE(Eventually([&] {
        frame.runLoop.FireEvents();
        return testsupport::WindowSizeIs(display, child, s.width, s.height);
      }));
    }
    ASSERT_TRUE(testsupport::WindowSizeIs(display, child, s.width, s.height));
    frame.runLoop.FireTimers(kFrameMs);
    const std::vector<uint32_t> first = Pixels(child);
    for (const Change& c : changes) {
      ASSERT_EQ(plug->controller->setParamNormalized(c.id, c.normalized), kResultOk);
      frame.runLoop.FireTimers(kFrameMs);
    }
    const std::vector<uint32_t> partial = Pixels(child);
    ASSERT_EQ(partial.size(), static_cast<size_t>(s.width) * s.height);
    ASSERT_NE(partial, first) << "the changes show";

    // The same state in an editor opened afresh, at the size the last one closed with.
    ASSERT_EQ(view->removed(), kResultOk);
    ASSERT_EQ(view->setFrame(nullptr), kResultOk);
    view->release();
    FakeFrame frame2;
    view = plug->controller->createView("editor");
    ASSERT_EQ(view->setFrame(&frame2), kResultOk);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)), kX11), kResultOk);
    child = Child();
    frame2.runLoop.FireTimers(kFrameMs);
    const std::vector<uint32_t> fresh = Pixels(child);
    ASSERT_EQ(fresh.size(), partial.size());
    int differing = 0, worst = 0, at = -1;
    for (size_t i = 0; i < fresh.size(); ++i) {
      if (fresh[i] == partial[i]) continue;
      ++differing;
      for (int shift = 0; shift < 24; shift += 8) {
        const int d = std::abs(static_cast<int>((fresh[i] >> shift) & 0xFF) - static_cast<int>((partial[i] >> shift) & 0xFF));
        if (d > worst) {
          worst = d;
          at = static_cast<int>(i);
        }
      }
    }
    EXPECT_EQ(differing, 0) << "worst " << worst << "/255 at (" << (at % s.width) << ", " << (at / s.width) << ")";
    ASSERT_EQ(view->removed(), kResultOk);
    ASSERT_EQ(view->setFrame(nullptr), kResultOk);
    view->release();
  }
}

}  // namespace
