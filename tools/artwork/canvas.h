// Artwork generator: a small anti-aliased software canvas. Shapes are given as signed distance
// functions (negative inside, in pixels) and coloured by a paint function, so edges get exact
// per-pixel coverage without supersampling. Single-threaded build-time tool; no audio or UI thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace artwork {

// A colour with straight (not premultiplied) alpha, each channel 0..1.
struct Rgba {
  double r = 0, g = 0, b = 0, a = 0;
};

inline Rgba Hex(std::uint32_t rgb, double alpha = 1.0) {
  return {((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha};
}

inline Rgba Mix(const Rgba& from, const Rgba& to, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

inline Rgba WithAlpha(Rgba c, double alpha) {
  c.a = alpha;
  return c;
}

inline double Smoothstep(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3.0 - 2.0 * t);
}

// Pixel-space box used to limit how much of the canvas a shape visits.
struct Box {
  double x0, y0, x1, y1;
  Box Grown(double by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
};

class Canvas {
 public:
  Canvas(int widthPx, int heightPx)
      : mWidth(widthPx), mHeight(heightPx), mPremul(static_cast<std::size_t>(widthPx) * heightPx * 4, 0.0) {}

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }

  // Source-over of colour c at the given coverage (0..1) onto pixel (x, y).
  void Blend(int x, int y, const Rgba& c, double coverage) {
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
    const double a = std::clamp(c.a * coverage, 0.0, 1.0);
    if (!(a > 0.0)) return;  // also drops a NaN coverage
    double* p = &mPremul[(static_cast<std::size_t>(y) * mWidth + x) * 4];
    p[0] = c.r * a + p[0] * (1.0 - a);
    p[1] = c.g * a + p[1] * (1.0 - a);
    p[2] = c.b * a + p[2] * (1.0 - a);
    p[3] = a + p[3] * (1.0 - a);
  }

  // Fills the shape whose signed distance (pixels) sdf(x, y) returns, sampled at pixel centres.
  template <class Sdf, class Paint>
  void Fill(const Box& box, Sdf sdf, Paint paint) {
    Visit(box.Grown(1.0), [&](int x, int y, double cx, double cy) {
      const double coverage = std::clamp(0.5 - sdf(cx, cy), 0.0, 1.0);
      if (coverage > 0.0) Blend(x, y, paint(cx, cy), coverage);
    });
  }

  template <class Sdf>
  void Fill(const Box& box, Sdf sdf, const Rgba& colour) {
    Fill(box, sdf, [&](double, double) { return colour; });
  }

  // A blurred version of the shape (shadows and glows): coverage falls off over about
  // `softnessPx` on either side of the edge with a Gaussian profile.
  template <class Sdf>
  void FillSoft(const Box& box, Sdf sdf, const Rgba& colour, double softnessPx) {
    Visit(box.Grown(softnessPx * 2.5 + 1.0), [&](int x, int y, double cx, double cy) {
      const double coverage = 0.5 * std::erfc(sdf(cx, cy) / softnessPx);
      if (coverage > 1e-4) Blend(x, y, colour, coverage);
    });
  }

  // Strokes the outline of a shape: a band of the given width centred on its edge.
  template <class Sdf, class Paint>
  void Stroke(const Box& box, Sdf sdf, double widthPx, Paint paint) {
    Fill(box.Grown(widthPx), [&](double x, double y) { return std::fabs(sdf(x, y)) - widthPx * 0.5; }, paint);
  }

  template <class Sdf>
  void Stroke(const Box& box, Sdf sdf, double widthPx, const Rgba& colour) {
    Stroke(box, sdf, widthPx, [&](double, double) { return colour; });
  }

  // Copies another canvas in, unblended, with its top left at (dx, dy).
  void Place(const Canvas& src, int dx, int dy);

  // A copy of the rectangle (x, y, x + w, y + h).
  Canvas Crop(int x, int y, int w, int h) const {
    Canvas out(w, h);
    out.Place(*this, -x, -y);
    return out;
  }

  // Source-over of another canvas, e.g. to compose a preview of the editor.
  void Over(const Canvas& src, int dx, int dy, double opacity = 1.0);

  // Straight-alpha colour of one pixel.
  Rgba At(int x, int y) const;

  // 8-bit straight-alpha RGBA rows, top row first; fully transparent pixels are all zero.
  std::vector<std::uint8_t> ToRgba8() const;

  bool WritePng(const std::string& path) const;

 private:
  template <class F>
  void Visit(const Box& box, F f) {
    const int x0 = std::max(0, static_cast<int>(std::floor(box.x0)));
    const int y0 = std::max(0, static_cast<int>(std::floor(box.y0)));
    const int x1 = std::min(mWidth, static_cast<int>(std::ceil(box.x1)));
    const int y1 = std::min(mHeight, static_cast<int>(std::ceil(box.y1)));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) f(x, y, x + 0.5, y + 0.5);
  }

  int mWidth;
  int mHeight;
  std::vector<double> mPremul;  // premultiplied RGBA, row-major
};

// Signed distance functions, all in pixels; negative inside.
namespace sdf {

inline double Circle(double x, double y, double cx, double cy, double radius) {
  return std::hypot(x - cx, y - cy) - radius;
}

// Axis-aligned rectangle (x0, y0, x1, y1) with rounded corners.
inline double RoundRect(double x, double y, double x0, double y0, double x1, double y1, double radius) {
  const double cx = (x0 + x1) * 0.5, cy = (y0 + y1) * 0.5;
  const double hx = (x1 - x0) * 0.5 - radius, hy = (y1 - y0) * 0.5 - radius;
  const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
  return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - radius;
}

// Segment from a to b thickened to a capsule of the given radius.
inline double Capsule(double x, double y, double ax, double ay, double bx, double by, double radius) {
  const double px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  const double h = len2 > 0.0 ? std::clamp((px * dx + py * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(px - dx * h, py - dy * h) - radius;
}

// Ellipse with semi-axes rx, ry; a first-order distance estimate, exact enough for edge coverage.
inline double Ellipse(double x, double y, double cx, double cy, double rx, double ry) {
  const double nx = (x - cx) / rx, ny = (y - cy) / ry;
  const double k = std::hypot(nx, ny);
  const double gx = nx / rx, gy = ny / ry;
  const double grad = std::hypot(gx, gy);
  if (grad <= 1e-12) return -std::min(rx, ry);
  return (k - 1.0) * k / grad;
}

// Angle of (x, y) about (cx, cy), in radians, 0 pointing up and growing clockwise: the way a
// knob's travel is described.
inline double KnobAngle(double x, double y, double cx, double cy) { return std::atan2(x - cx, cy - y); }

// An arc of a circle (centre, radius of its centre line) from angle a0 to a1 (a0 <= a1, knob
// angles as above, within -pi..pi), stroked with the given width and round ends.
inline double Arc(double x, double y, double cx, double cy, double radius, double a0, double a1, double width) {
  const double angle = KnobAngle(x, y, cx, cy);
  if (angle >= a0 && angle <= a1) return std::fabs(std::hypot(x - cx, y - cy) - radius) - width * 0.5;
  const double e0 = std::hypot(x - (cx + radius * std::sin(a0)), y - (cy - radius * std::cos(a0)));
  const double e1 = std::hypot(x - (cx + radius * std::sin(a1)), y - (cy - radius * std::cos(a1)));
  return std::min(e0, e1) - width * 0.5;
}

// Closed polygon given as interleaved x, y pixel coordinates.
double Polygon(double x, double y, const std::vector<double>& xy);

}  // namespace sdf
}  // namespace artwork
