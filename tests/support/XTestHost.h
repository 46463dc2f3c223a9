// The test host's side of an X server for the window tests: a connection that waits for a busy server, the
// host's parent window, and pointer drags sent to a window as the server would send them, in steps (the caller
// decides how the motions reach the plug-in: all queued before it reads its connection, or one by one).
// Test thread only.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Xlib last: its macros (Bool, None, Status) would clash with names included before it.
#include <X11/Xlib.h>

namespace testsupport {

// A connection to the server; a server busy with other tests' servers may refuse one for a moment.
inline Display* ConnectPatiently(const std::string& serverName) {
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (Display* d = XOpenDisplay(serverName.c_str())) return d;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return nullptr;
}

// Points DISPLAY at the server (for the plug-in's own connection), connects and maps a parent window.
inline bool OpenParentWindow(const std::string& serverName, Display*& display, Window& parent, int width = 1100,
                             int height = 700) {
  ::setenv("DISPLAY", serverName.c_str(), 1);
  display = ConnectPatiently(serverName);
  if (!display) return false;
  parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                               static_cast<unsigned>(height), 0, 0, 0);
  XMapWindow(display, parent);
  XSync(display, False);
  return true;
}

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
