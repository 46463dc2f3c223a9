// Artwork generator: text layout and rasterising through stb_truetype. Build-time tool,
// single-threaded.
#include "typeface.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace artwork {

// Keeps the file's bytes in mData, which stb_truetype reads through mInfo, and uses only the first
// face (index 0) of the file.
bool Typeface::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  mData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (mData.empty()) return false;
  // A negative offset means the file holds no face at index 0, so the face is not initialised.
  const int offset = stbtt_GetFontOffsetForIndex(mData.data(), 0);
  return offset >= 0 && stbtt_InitFont(&mInfo, mData.data(), offset) != 0;
}

double Typeface::Measure(const std::string& text, const TextStyle& style) const {
  const double scale = stbtt_ScaleForMappingEmToPixels(&mInfo, static_cast<float>(style.sizePx));
  double width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Each byte is one code point from 0 to 255, so a multi-byte UTF-8 character is laid out as
    // several glyphs.
    const int cp = static_cast<unsigned char>(text[i]);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&mInfo, cp, &advance, &bearing);
    width += advance * scale;
    // Kerning and tracking are added only between glyphs, so a one-letter line measures just its
    // advance; "AB" at 20 px with trackingEm 0.05 gains 1 px once.
    if (i + 1 < text.size()) {
      width += stbtt_GetCodepointKernAdvance(&mInfo, cp, static_cast<unsigned char>(text[i + 1])) * scale;
      width += style.trackingEm * style.sizePx;
    }
  }
  return width;
}

double Typeface::CapHeight(double sizePx) const {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stbtt_GetCodepointBox(&mInfo, 'H', &x0, &y0, &x1, &y1);
  // y1 is the top of 'H' in font units above the baseline, scaled here to pixels.
  return y1 * stbtt_ScaleForMappingEmToPixels(&mInfo, static_cast<float>(sizePx));
}

void Typeface::Draw(Canvas& canvas, const std::string& text, double x, double baselineY,
                    const TextStyle& style) const {
  const float scale = stbtt_ScaleForMappingEmToPixels(&mInfo, static_cast<float>(style.sizePx));
  const double width = Measure(text, style);
  double penX = x;
  // Measure steps the pen as the loop below does, so centring and right alignment use the width
  // actually drawn.
  if (style.align == Align::kCentre) penX -= width * 0.5;
  if (style.align == Align::kRight) penX -= width;

  // Baseline 40.3 becomes row 40 with a 0.3 shift handed to the rasteriser, which keeps sub-pixel
  // placement.
  const int baseRow = static_cast<int>(std::floor(baselineY));
  const float shiftY = static_cast<float>(baselineY - baseRow);
  std::vector<unsigned char> glyph;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int cp = static_cast<unsigned char>(text[i]);
    const int col = static_cast<int>(std::floor(penX));
    const float shiftX = static_cast<float>(penX - col);
    int gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
    stbtt_GetCodepointBitmapBoxSubpixel(&mInfo, cp, scale, scale, shiftX, shiftY, &gx0, &gy0, &gx1, &gy1);
    const int gw = gx1 - gx0, gh = gy1 - gy0;
    // Glyphs with an empty box, such as a space, draw nothing but still advance the pen.
    if (gw > 0 && gh > 0) {
      glyph.assign(static_cast<std::size_t>(gw) * gh, 0);
      stbtt_MakeCodepointBitmapSubpixel(&mInfo, glyph.data(), gw, gh, gw, scale, scale, shiftX, shiftY, cp);
      for (int gy = 0; gy < gh; ++gy)
        for (int gx = 0; gx < gw; ++gx) {
          const unsigned char coverage = glyph[static_cast<std::size_t>(gy) * gw + gx];
          if (coverage) canvas.Blend(col + gx0 + gx, baseRow + gy0 + gy, style.colour, coverage / 255.0);
        }
    }
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(&mInfo, cp, &advance, &bearing);
    penX += advance * scale;
    // This stepping must match Measure, or centred and right-aligned lines drift.
    if (i + 1 < text.size()) {
      penX += stbtt_GetCodepointKernAdvance(&mInfo, cp, static_cast<unsigned char>(text[i + 1])) * scale;
      penX += style.trackingEm * style.sizePx;
    }
  }
}

void Typeface::DrawCentredCaps(Canvas& canvas, const std::string& text, double x, double centreY,
                               const TextStyle& style) const {
  // Rows grow downward, so a cap height of 11 at centreY 50 puts the baseline at 55.5.
  Draw(canvas, text, x, centreY + CapHeight(style.sizePx) * 0.5, style);
}

}  // namespace artwork
