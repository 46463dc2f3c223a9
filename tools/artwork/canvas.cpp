// Artwork generator: pixel transfer, PNG output and the polygon distance of the software canvas.
// Build-time tool, single-threaded.
#include "canvas.h"

#include <stb_image_write.h>

namespace artwork {

// Moves pixels between canvases, turns the premultiplied buffer into 8-bit straight-alpha bytes
// for PNG output, and gives the signed distance to a polygon. Place and Crop overwrite
// premultiplied values, clipping at the target's edges, while Over blends through Blend. ToRgba8
// un-premultiplies each pixel via At, and WritePng hands those bytes to stb_image_write.
void Canvas::Place(const Canvas& src, int dx, int dy) {
  for (int y = 0; y < src.mHeight; ++y) {
    const int ty = y + dy;
    if (ty < 0 || ty >= mHeight) continue;
    for (int x = 0; x < src.mWidth; ++x) {
      const int tx = x + dx;
      if (tx < 0 || tx >= mWidth) continue;
      const double* s = &src.mPremul[(static_cast<std::size_t>(y) * src.mWidth + x) * 4];
      double* d = &mPremul[(static_cast<std::size_t>(ty) * mWidth + tx) * 4];
      std::copy(s, s + 4, d);
    }
  }
}

// At un-premultiplies each source pixel and Blend premultiplies again, with opacity scaling
// coverage; Blend also drops pixels outside this canvas.
void Canvas::Over(const Canvas& src, int dx, int dy, double opacity) {
  for (int y = 0; y < src.mHeight; ++y)
    for (int x = 0; x < src.mWidth; ++x) Blend(x + dx, y + dy, src.At(x, y), opacity);
}

Rgba Canvas::At(int x, int y) const {
  const double* p = &mPremul[(static_cast<std::size_t>(y) * mWidth + x) * 4];
  // Zero alpha returns all-zero colour rather than dividing by zero.
  if (p[3] <= 0.0) return {};
  return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
}

std::vector<std::uint8_t> Canvas::ToRgba8() const {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(mWidth) * mHeight * 4, 0);
  auto quantise = [](double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
  };
  for (int y = 0; y < mHeight; ++y)
    for (int x = 0; x < mWidth; ++x) {
      const std::size_t i = (static_cast<std::size_t>(y) * mWidth + x) * 4;
      const std::uint8_t alpha = quantise(mPremul[i + 3]);
      // Alpha is rounded first: a premultiplied alpha of 0.001 gives lround(0.255) = 0, so the
      // pixel stays zero.
      if (alpha == 0) continue;  // keep invisible pixels all zero so they compress and compare cleanly
      const Rgba c = At(x, y);
      out[i] = quantise(c.r);
      out[i + 1] = quantise(c.g);
      out[i + 2] = quantise(c.b);
      out[i + 3] = alpha;
    }
  return out;
}

bool Canvas::WritePng(const std::string& path) const {
  const std::vector<std::uint8_t> rgba = ToRgba8();
  return stbi_write_png(path.c_str(), mWidth, mHeight, 4, rgba.data(), mWidth * 4) != 0;
}

namespace sdf {

double Polygon(double x, double y, const std::vector<double>& xy) {
  const std::size_t n = xy.size() / 2;
  // Compares squared distances and takes one square root at the end; xy needs at least one point.
  double best = (x - xy[0]) * (x - xy[0]) + (y - xy[1]) * (y - xy[1]);
  double sign = 1.0;
  // j trails i, so the first edge joins the last vertex back to the first, closing the polygon.
  for (std::size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    const double ix = xy[2 * i], iy = xy[2 * i + 1], jx = xy[2 * j], jy = xy[2 * j + 1];
    const double ex = jx - ix, ey = jy - iy, wx = x - ix, wy = y - iy;
    const double h = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0, 1.0);
    const double bx = wx - ex * h, by = wy - ey * h;
    best = std::min(best, bx * bx + by * by);
    // Winding test: flip the sign each time a horizontal ray from the point crosses an edge.
    const bool c1 = y >= iy, c2 = y < jy, c3 = ex * wy > ey * wx;
    // An odd number of crossings leaves the sign negative, meaning inside.
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
  }
  return sign * std::sqrt(best);
}

}  // namespace sdf
}  // namespace artwork
