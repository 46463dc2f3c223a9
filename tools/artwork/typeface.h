// Artwork generator: lays out and rasterises lines of text in one TrueType face (the editor's
// Poppins Medium) onto a canvas, with kerning, letter spacing and sub-pixel positioning.
// Build-time tool, single-threaded.
#pragma once

#include <stb_truetype.h>

#include <string>
#include <vector>

#include "canvas.h"

namespace artwork {

enum class Align { kLeft, kCentre, kRight };

struct TextStyle {
  double sizePx = 16;     // em size in pixels
  Rgba colour;
  double trackingEm = 0;  // extra space after every glyph, in ems
  Align align = Align::kLeft;
};

class Typeface {
 public:
  // Reads the font file; false when it cannot be read or is not a TrueType face.
  bool Load(const std::string& path);

  // Advance width of the line in pixels (without the spacing after its last glyph).
  double Measure(const std::string& text, const TextStyle& style) const;

  // Height of a capital letter above the baseline, in pixels, for centring labels optically.
  double CapHeight(double sizePx) const;

  // Draws one line with its baseline at y; x is the left edge, the centre or the right edge
  // depending on the style's alignment.
  void Draw(Canvas& canvas, const std::string& text, double x, double baselineY, const TextStyle& style) const;

  // Draws a line whose capital letters are vertically centred on centreY.
  void DrawCentredCaps(Canvas& canvas, const std::string& text, double x, double centreY, const TextStyle& style) const;

 private:
  std::vector<unsigned char> mData;
  stbtt_fontinfo mInfo{};
};

}  // namespace artwork
