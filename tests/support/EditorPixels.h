// What the editor shows, read back from the X server: a window's pixels, the regions where the editor's
// controls draw their bitmaps, which of them differ between two frames, and the screen density the server's
// resources announce. Shared by the host tests of both deliverables. Test thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Xlib last: its macros (Bool, None, Status) would clash with names included before it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace testsupport {

// Where the controls draw their bitmaps in the editor at scale 1, in pixels (right and bottom excluded). The
// value texts below them are left out: how their strips are redrawn is a matter of its own.
struct Region {
  const char* name;
  int left, top, right, bottom;
};
inline const Region kControlRegions[] = {
    {"Width slider", 327, 58, 568, 99},
    {"Speed knob", 315, 148, 375, 189},
    {"Frequency knob", 418, 148, 478, 189},
    {"GainTrim knob", 521, 148, 581, 189},
    {"Correlation Limiter switch", 332, 216, 357, 241},
    {"BassMono switch", 436, 216, 461, 241},
    {"Bypass switch", 540, 216, 565, 241},
};

struct Frame {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

inline Frame Capture(Display* d, Window w) {
  XSync(d, False);
  Frame frame;
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(d, w, &attrs)) return frame;
  XImage* img = XGetImage(d, w, 0, 0, static_cast<unsigned>(attrs.width), static_cast<unsigned>(attrs.height),
                          AllPlanes, ZPixmap);
  if (!img) return frame;
  frame.width = attrs.width;
  frame.height = attrs.height;
  frame.pixels.resize(static_cast<size_t>(frame.width) * frame.height);
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      frame.pixels[static_cast<size_t>(y) * frame.width + x] = XGetPixel(img, x, y) & 0xFFFFFF;
  XDestroyImage(img);
  return frame;
}

// The control regions in which two frames differ, each with the number of differing pixels.
inline std::vector<std::string> RegionsThatDiffer(const Frame& a, const Frame& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.empty()) return {"the whole frame"};
  std::vector<std::string> out;
  for (const Region& r : kControlRegions) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += a.At(x, y) != b.At(x, y);
    if (n > 0) out.push_back(std::string(r.name) + " (" + std::to_string(n) + " px)");
  }
  return out;
}

inline std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : ", ") + n;
  return out;
}

// Points the server's resources at a screen density; the editor reads it when it opens its window.
inline void SetScreenDpi(Display* d, int dpi) {
  const std::string resources = "Xft.dpi:\t" + std::to_string(dpi) + "\n";
  XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
  XSync(d, False);
}

}  // namespace testsupport
