// What a host test looks at on its own connection to the X server: the children of its parent window, their
// sizes, the light pixels along a row, and pointer events sent to a window. Waiting helpers give the plug-in's
// own connection time to reach the server. Test thread only.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// Xlib last: its macros (Bool, None, Status) would clash with names included before it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "XTestHost.h"

namespace testsupport {

// Polls done() for up to a second.
inline bool Eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 100; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

inline std::vector<Window> ChildWindows(Display* d, Window parent) {
  XSync(d, False);
  Window root = 0, up = 0, *kids = nullptr;
  unsigned n = 0;
  std::vector<Window> out;
  if (XQueryTree(d, parent, &root, &up, &kids, &n)) {
    out.assign(kids, kids + n);
    if (kids) XFree(kids);
  }
  return out;
}

inline bool WindowSizeIs(Display* d, Window w, int width, int height) {
  XWindowAttributes a;
  XSync(d, False);
  return XGetWindowAttributes(d, w, &a) && a.width == width && a.height == height;
}

// Mean x of the light pixels (every channel at least 200) on row y between x0 and x1; -1 when there are none.
inline double LightCentre(Display* d, Window w, int x0, int x1, int y) {
  XSync(d, False);
  XImage* img = XGetImage(d, w, x0, y, static_cast<unsigned>(x1 - x0), 1, AllPlanes, ZPixmap);
  if (!img) return -1;
  double sum = 0, count = 0;
  for (int x = 0; x < x1 - x0; ++x) {
    const unsigned long p = XGetPixel(img, x, 0);
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (std::min({r, g, b}) >= 200) {
      sum += x + x0;
      count += 1;
    }
  }
  XDestroyImage(img);
  return count > 0 ? sum / count : -1;
}

// A button press or release sent to the window as the server would send it.
inline void SendButton(Display* d, Window w, int type, unsigned button, int x, int y, Time time = CurrentTime,
                       unsigned state = 0) {
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xbutton.type = type;
  e.xbutton.display = d;
  e.xbutton.window = w;
  e.xbutton.button = button;
  e.xbutton.x = x;
  e.xbutton.y = y;
  e.xbutton.time = time;
  e.xbutton.state = state;
  e.xbutton.same_screen = True;
  XSendEvent(d, w, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
  XFlush(d);
}

// A left-button press, a drag with the button held, and the release, sent to the window as the server would.
inline void SendLeftDrag(Display* d, Window w, int fromX, int fromY, int toX, int toY) {
  SendButton(d, w, ButtonPress, Button1, fromX, fromY);
  SendLeftMotion(d, w, toX, toY);
  SendButton(d, w, ButtonRelease, Button1, toX, toY, CurrentTime, Button1Mask);
}

// The same drag as a hand makes it, in `steps` motions, with the host's loop run by `between` after the press
// and after each motion, so that frames are drawn while the pointer moves.
inline void SendPacedLeftDrag(Display* d, Window w, int fromX, int fromY, int toX, int toY, int steps,
                              const std::function<void()>& between) {
  SendButton(d, w, ButtonPress, Button1, fromX, fromY);
  between();
  for (const auto& [x, y] : DragSteps(fromX, fromY, toX, toY, steps)) {
    SendLeftMotion(d, w, x, y);
    XFlush(d);
    between();
  }
  SendButton(d, w, ButtonRelease, Button1, toX, toY, CurrentTime, Button1Mask);
}

}  // namespace testsupport
