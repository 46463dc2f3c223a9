// Pointer drags sent to a window as the X server would send them, in steps: a left-button press, motions with
// the button held, and the release. The caller decides how the motions are delivered to the plug-in (all
// queued before it reads its connection, or one by one). Test thread only.
#pragma once

#include <cstring>
#include <utility>
#include <vector>

// Xlib last: its macros (Bool, None, Status) would clash with names included before it.
#include <X11/Xlib.h>

namespace testsupport {

// One motion of the pointer with the left button held, at window pixel (x, y).
inline void SendLeftMotion(Display* d, Window w, int x, int y) {
  XEvent e;
  std::memset(&e, 0, sizeof e);
  e.xmotion.type = MotionNotify;
  e.xmotion.display = d;
  e.xmotion.window = w;
  e.xmotion.x = x;
  e.xmotion.y = y;
  e.xmotion.state = Button1Mask;
  e.xmotion.same_screen = True;
  XSendEvent(d, w, False, PointerMotionMask, &e);
}

// The pixel positions of a straight drag from (x0, y0) to (x1, y1) in n equal steps, the last at (x1, y1).
inline std::vector<std::pair<int, int>> DragSteps(int x0, int y0, int x1, int y1, int n) {
  std::vector<std::pair<int, int>> steps;
  for (int i = 1; i <= n; ++i) steps.emplace_back(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n);
  return steps;
}

}  // namespace testsupport
