// The X11 editor window on a private Xvfb server: embedding in the host's parent window, the shown frame,
// pointer events from the server, resizing and closing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "Fixture.h"
#include "IGraphicsLinux.h"
#include "PrivateXServer.h"
#include "XWindowProbe.h"
// Xlib last: its macros (Bool, None, Status) would clash with the framework's names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace fixture;
using testsupport::PrivateXServer;
using testsupport::SendButton;

namespace {

// Pumps the editor's events until done() holds or a second passes.
template <class Pred>
bool PumpUntil(IGraphicsLinux& g, Pred done) {
  for (int i = 0; i < 100; ++i) {
    g.ProcessEvents();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

unsigned long PixelAt(Display* d, Window w, int x, int y) {
  XImage* img = XGetImage(d, w, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!img) return 0xDEADBEEF;
  const unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
  XDestroyImage(img);
  return p;
}

}  // namespace

TEST(LinuxWindow, EmbedsShowsTheFrameTakesPointerEventsAndCloses) {
  PrivateXServer server;
  if (server.Name().empty()) GTEST_SKIP() << PrivateXServer::Unavailable();
  ::setenv("DISPLAY", server.Name().c_str(), 1);
  Display* d = XOpenDisplay(server.Name().c_str());
  ASSERT_NE(d, nullptr);
  const Window parent = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1000, 600, 0, 0, 0);
  XMapWindow(d, parent);
  XSync(d, False);

  TempDir dir;
  ASSERT_TRUE(WriteSolidPNG(dir / "bg@2x.png", 1200, 580, 0xFFFFFFFF));
  ASSERT_TRUE(WritePNG(dir / "sw@2x.png", 50, 100, [](int, int y) { return y < 50 ? 0xFFFF0000u : 0xFF00FF00u; }));
  Plug plug;
  plug.mMakeGraphicsFunc = [&plug]() -> IGraphics* { return new IGraphicsLinux(plug, 600, 290, 60, 1.f); };
  plug.layout = [&](IGraphics* g) {
    g->AttachBackground((dir / "bg.png").c_str());
    g->AttachControl(new IBSwitchControl(100.f, 100.f, g->LoadBitmap((dir / "sw.png").c_str(), 2), kMode));
    g->AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_BLACK, COLOR_BLACK, COLOR_BLACK, 17.f);
  };
  void* view = plug.OpenWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(parent)));
  ASSERT_NE(view, nullptr);
  auto& g = *static_cast<IGraphicsLinux*>(plug.GetUI());
  const Window child = static_cast<Window>(g.GetWindow());
  EXPECT_EQ(reinterpret_cast<uintptr_t>(view), child);
  EXPECT_GE(g.GetConnectionFd(), 0);
  XSync(d, False);

  Window root = 0, par = 0, *children = nullptr;
  unsigned n = 0;
  ASSERT_TRUE(XQueryTree(d, child, &root, &par, &children, &n));
  if (children) XFree(children);
  EXPECT_EQ(par, parent);
  XWindowAttributes attrs;
  ASSERT_TRUE(XGetWindowAttributes(d, child, &attrs));
  EXPECT_EQ(attrs.width, 600);
  EXPECT_EQ(attrs.height, 290);

  g.OnFrameTimer();
  XSync(d, False);
  EXPECT_EQ(PixelAt(d, child, 50, 50), 0xFFFFFFul);
  EXPECT_EQ(PixelAt(d, child, 110, 110), 0xFF0000ul);
  EXPECT_EQ(PixelAt(d, child, 597, 287), 0x000000ul);  // the corner resizer

  // A click from the server toggles the switch; the next frame shows it.
  SendButton(d, child, ButtonPress, Button1, 110, 110, 1000);
  SendButton(d, child, ButtonRelease, Button1, 110, 110, 1010);
  EXPECT_TRUE(PumpUntil(g, [&] { return plug.GetParam(kMode)->Int() == 1; }));
  g.OnFrameTimer();
  XSync(d, False);
  EXPECT_EQ(PixelAt(d, child, 110, 110), 0x00FF00ul);
  // A second press in time is a double click, which a switch takes as another press.
  SendButton(d, child, ButtonPress, Button1, 111, 110, 1200);
  SendButton(d, child, ButtonRelease, Button1, 111, 110, 1210);
  EXPECT_TRUE(PumpUntil(g, [&] { return plug.GetParam(kMode)->Int() == 0; }));
  // Wheel buttons do not count as presses.
  SendButton(d, child, ButtonPress, Button4, 110, 110, 5000);
  PumpUntil(g, [] { return false; });
  EXPECT_EQ(plug.GetParam(kMode)->Int(), 0);

  // Resizing resizes the window.
  g.Resize(600, 290, 1.5f);
  XSync(d, False);
  PumpUntil(g, [&] {
    XWindowAttributes a;
    XGetWindowAttributes(d, child, &a);
    return a.width == 900 && a.height == 435;
  });
  ASSERT_TRUE(XGetWindowAttributes(d, child, &attrs));
  EXPECT_EQ(attrs.width, 900);
  EXPECT_EQ(attrs.height, 435);

  plug.CloseWindow();
  XSync(d, False);
  ASSERT_TRUE(XQueryTree(d, parent, &root, &par, &children, &n));
  if (children) XFree(children);
  EXPECT_EQ(n, 0u);

  // A parent that is no window gives no editor, and the process lives on.
  const int closes = plug.uiCloses;
  EXPECT_EQ(plug.OpenWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(0x7ffffff))), nullptr);
  EXPECT_EQ(plug.GetUI(), nullptr);
  plug.CloseWindow();
  EXPECT_EQ(plug.uiCloses, closes);
  EXPECT_FLOAT_EQ(plug.GetLastScale(), 1.5f);  // still the last real closing's
  XCloseDisplay(d);
}

TEST(LinuxWindow, WithoutParentItDrawsOffscreenAndReadsTheServerScale) {
  Plug plug;
  plug.mMakeGraphicsFunc = [&plug]() -> IGraphics* { return new IGraphicsLinux(plug, 600, 290, 60, 1.f); };
  EXPECT_NE(plug.OpenWindow(nullptr), nullptr);
  auto& g = *static_cast<IGraphicsLinux*>(plug.GetUI());
  EXPECT_EQ(g.GetWindow(), 0ul);
  EXPECT_EQ(g.GetConnectionFd(), -1);
  g.ProcessEvents();
  g.OnFrameTimer();
  plug.CloseWindow();
  EXPECT_FLOAT_EQ(IGraphicsLinux::ScreenScaleFromResources("Xft.antialias:\t1\nXft.dpi:\t192\n"), 2.f);
  EXPECT_FLOAT_EQ(IGraphicsLinux::ScreenScaleFromResources("Xft.dpi: 144"), 1.5f);
  EXPECT_FLOAT_EQ(IGraphicsLinux::ScreenScaleFromResources("Xft.dpi: 0"), 1.f);
  EXPECT_FLOAT_EQ(IGraphicsLinux::ScreenScaleFromResources(nullptr), 1.f);
}
