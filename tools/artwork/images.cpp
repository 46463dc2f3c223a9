// Artwork generator: draws the editor's background, meters, knobs, button, slider handle and
// track. Coordinates of the background are written in editor units (the 600 x 290 editor) and
// scaled by two, so they read like the layout's rectangles. Build-time tool, single-threaded.
#include "images.h"

#include <cmath>
#include <stdexcept>

namespace artwork {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 2.0;  // pixels per editor unit in every image
double U(double units) { return units * kScale; }

// Palette: a dark graphite panel with one red accent, the red of the value texts.
const Rgba kWindowTop = Hex(0x222328);
const Rgba kWindowBottom = Hex(0x15161a);
const Rgba kPanelTop = Hex(0x2b2c32);
const Rgba kPanelBottom = Hex(0x212227);
const Rgba kPanelEdgeTop = Hex(0x45464e);
const Rgba kPanelEdgeBottom = Hex(0x2c2d33);
const Rgba kInset = Hex(0x0c0d10);
const Rgba kGrid = Hex(0x2a2c33);
const Rgba kTitle = Hex(0xe9e9ee);
const Rgba kLabel = Hex(0xa2a4ad);
const Rgba kDim = Hex(0x83858e);
const Rgba kRed = Hex(0xff2020);
const Rgba kRedDeep = Hex(0xa50f16);
const Rgba kWhite = Hex(0xf6f6f8);
const Rgba kBlack = Hex(0x000000);

// ---- geometry shared by the moving images and the scales printed on the background ----

// Width meter: 81 frames of 480 x 162 pixels, placed at (31, 47) in the editor.
constexpr int kWidthMeterW = 480, kWidthMeterH = 162, kWidthMeterFrames = 81;
constexpr double kWidthMeterX = 31, kWidthMeterY = 47;
constexpr double kWidthLinePx = 3.0;
// Distance of each line's centre from the middle for a meter position 0..1 (0 mono, 1 = 200 %).
double WidthLineOffsetPx(double position) { return position * (kWidthMeterW * 0.5 - kWidthLinePx * 0.5); }

// Correlation meter: 101 frames of 459 x 18 pixels, placed at (35.5, 200).
constexpr int kCorrMeterW = 459, kCorrMeterH = 18, kCorrMeterFrames = 101;
constexpr double kCorrMeterX = 35.5, kCorrMeterY = 200;
constexpr double kPillW = 30, kPillH = 14, kPillMargin = 2;
// Pill centre for a meter position 0..1 (0 = correlation -1, 1 = +1).
double PillCentrePx(double position) {
  const double first = kPillMargin + kPillW * 0.5;
  return first + position * (kCorrMeterW - 2 * first);
}

// Knobs: 101 frames of 120 x 120 pixels. The knob sits high in its frame: the editor prints the
// value text over the frame's bottom 18 units, in the opening of the arc.
constexpr int kKnobPx = 120, kKnobFrames = 101;
constexpr double kKnobCx = 60, kKnobCy = 50;
constexpr double kArcRadius = 44, kArcWidth = 6;
constexpr double kArcStart = -0.75 * kPi, kArcEnd = 0.75 * kPi;  // 270 degrees, open at the bottom
constexpr double kBodyRadius = 33;
const double kKnobLefts[] = {315, 418, 521};
constexpr double kKnobTop = 147.5;

// Button: 2 frames of 51 x 51 pixels at y 216. The editor measures frames in whole units, so it
// sees 25-unit frames and reads frame k through a 50-pixel window that starts 50 (k - 1) pixels
// down the strip, one pixel above the frame's own top for frame 2. Each frame's button is centred
// in that window, so that off and on line up on screen.
constexpr int kButtonPx = 51, kButtonWindowPx = 50;
const double kButtonLefts[] = {332, 436, 540};
constexpr double kButtonTop = 216;

// Slider: handle 37 x 68 pixels, transparent track 485 x 120 pixels placed at (326.5, 57.5); the
// handle's centre travels from x 335.5 to 559.5, its height spans y 57.5 to 91.5.
constexpr int kHandleW = 37, kHandleH = 68, kTrackW = 485, kTrackH = 120;
constexpr double kSliderX = 326.5, kSliderY = 57.5, kSliderTravel = 224, kHandleUnitsW = 18, kHandleUnitsH = 34;

// ---- drawing helpers ----

Box BoxOf(double x0, double y0, double x1, double y1) { return {x0, y0, x1, y1}; }

auto VerticalGradient(Rgba top, Rgba bottom, double y0, double y1) {
  return [=](double, double y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); };
}

TextStyle Style(double sizeUnits, Rgba colour, Align align = Align::kCentre, double trackingEm = 0) {
  TextStyle s;
  s.sizePx = U(sizeUnits);
  s.colour = colour;
  s.align = align;
  s.trackingEm = trackingEm;
  return s;
}

// A raised, framed panel in editor units, optionally with a title along its top edge.
void Panel(Canvas& c, const Typeface& face, double x0, double y0, double x1, double y1, const char* title) {
  const double px0 = U(x0), py0 = U(y0), px1 = U(x1), py1 = U(y1), r = U(5);
  auto shape = [=](double x, double y) { return sdf::RoundRect(x, y, px0, py0, px1, py1, r); };
  c.FillSoft(BoxOf(px0, py0, px1, py1 + 6), [=](double x, double y) { return shape(x, y - 3); },
             WithAlpha(kBlack, 0.55), 5);
  c.Fill(BoxOf(px0, py0, px1, py1), shape, VerticalGradient(kPanelTop, kPanelBottom, py0, py1));
  c.Stroke(BoxOf(px0, py0, px1, py1), [=](double x, double y) { return shape(x, y) + 1.0; }, 2.0,
           VerticalGradient(kPanelEdgeTop, kPanelEdgeBottom, py0, py0 + U(30)));
  if (!title) return;
  const double titleY = y0 + 12;
  face.DrawCentredCaps(c, title, U(x0 + 18), U(titleY), Style(9, kTitle, Align::kLeft, 0.14));
  c.Fill(BoxOf(U(x0 + 10), U(titleY - 5), U(x0 + 13), U(titleY + 5)),
         [=](double x, double y) { return sdf::RoundRect(x, y, U(x0 + 10), U(titleY - 4.5), U(x0 + 12.5), U(titleY + 4.5), 1.5); },
         kRed);
}

// A recessed display area in editor units.
void Inset(Canvas& c, double x0, double y0, double x1, double y1, double radiusUnits) {
  const double px0 = U(x0), py0 = U(y0), px1 = U(x1), py1 = U(y1), r = U(radiusUnits);
  auto shape = [=](double x, double y) { return sdf::RoundRect(x, y, px0, py0, px1, py1, r); };
  // Light catching the lower lip, then the dark well and a soft shadow inside its top edge.
  c.Fill(BoxOf(px0, py0, px1, py1 + 2), [=](double x, double y) { return shape(x, y - 1.5); },
         WithAlpha(Hex(0x5a5c64), 0.35));
  c.Fill(BoxOf(px0, py0, px1, py1), shape, kInset);
  c.FillSoft(BoxOf(px0, py0, px1, py1),
             [=](double x, double y) { return std::max(shape(x, y), -shape(x, y - 4)); },
             WithAlpha(kBlack, 0.6), 2.5);
}

void TextAt(Canvas& c, const Typeface& face, const std::string& text, double xUnits, double capCentreUnits,
            const TextStyle& style) {
  face.DrawCentredCaps(c, text, U(xUnits), U(capCentreUnits), style);
}

// ---- the background ----

void DrawWidthMeterFace(Canvas& c, const Typeface& face) {
  const double x0 = kWidthMeterX, y0 = kWidthMeterY;
  const double x1 = x0 + kWidthMeterW / kScale, y1 = y0 + kWidthMeterH / kScale;
  Inset(c, x0, y0, x1, y1, 3);
  const double mid = U(x0) + kWidthMeterW * 0.5;
  // Grid: a faint line every 50 %, stronger at 100 %; a hairline across the middle.
  for (int percent = 50; percent <= 150; percent += 50) {
    const double d = WidthLineOffsetPx(percent / 200.0);
    const Rgba colour = percent == 100 ? Hex(0x3a3c44) : kGrid;
    for (double x : {mid - d, mid + d})
      c.Fill(BoxOf(x - 2, U(y0) + 4, x + 2, U(y1) - 4),
             [=](double px, double py) { return sdf::Capsule(px, py, x, U(y0) + 6, x, U(y1) - 6, 0.75); }, colour);
  }
  c.Fill(BoxOf(mid - 2, U(y0), mid + 2, U(y1)),
         [=](double px, double py) { return sdf::Capsule(px, py, mid, U(y0) + 6, mid, U(y1) - 6, 0.9); },
         Hex(0x45474f));
  // Scale under the display: ticks at every 50 %, labels at mono, 100 % and 200 %.
  const double tickTop = U(y1) + 4, tickBottom = U(y1) + 9;
  for (int percent = 0; percent <= 200; percent += 50) {
    const double d = WidthLineOffsetPx(percent / 200.0);
    for (double x : {mid - d, mid + d})
      c.Fill(BoxOf(x - 2, tickTop - 2, x + 2, tickBottom + 2),
             [=](double px, double py) { return sdf::Capsule(px, py, x, tickTop, x, tickBottom, 0.8); },
             percent % 100 == 0 ? kLabel : kDim);
  }
  const double labelY = y1 + 11;
  const TextStyle scale = Style(8, kLabel);
  const double unitsMid = mid / kScale;
  const double d100 = WidthLineOffsetPx(0.5) / kScale, d200 = WidthLineOffsetPx(1.0) / kScale;
  TextAt(c, face, "mono", unitsMid, labelY, scale);
  TextAt(c, face, "100 %", unitsMid - d100, labelY, scale);
  TextAt(c, face, "100 %", unitsMid + d100, labelY, scale);
  TextAt(c, face, "200 %", unitsMid - d200 + 7, labelY, scale);
  TextAt(c, face, "200 %", unitsMid + d200 - 7, labelY, scale);
}

void DrawCorrelationFace(Canvas& c, const Typeface& face) {
  const double x0 = kCorrMeterX, y0 = kCorrMeterY;
  const double x1 = x0 + kCorrMeterW / kScale, y1 = y0 + kCorrMeterH / kScale;
  const double py0 = U(y0), py1 = U(y1), px0 = U(x0), px1 = U(x1);
  Inset(c, x0 - 1, y0 - 1, x1 + 1, y1 + 1, 5);
  // The negative half warns in red, fading out towards the middle.
  auto groove = [=](double x, double y) { return sdf::RoundRect(x, y, px0 + 1, py0 + 1, px1 - 1, py1 - 1, 8); };
  const double middle = px0 + PillCentrePx(0.5);
  c.Fill(BoxOf(px0, py0, middle, py1), groove, [=](double x, double) {
    return WithAlpha(kRedDeep, 0.55 * std::pow(std::clamp(1.0 - (x - px0) / (middle - px0), 0.0, 1.0), 1.5));
  });
  // Ticks above the bar at -1, -0.5, 0, +0.5 and +1.
  for (int i = 0; i <= 4; ++i) {
    const double x = px0 + PillCentrePx(i / 4.0);
    const double top = py0 - U(i % 2 == 0 ? 5.5 : 4), bottom = py0 - U(2.5);
    c.Fill(BoxOf(x - 2, top - 2, x + 2, bottom + 2),
           [=](double px, double py) { return sdf::Capsule(px, py, x, top, x, bottom, 0.8); },
           i % 2 == 0 ? kLabel : kDim);
  }
  const double numberY = y0 - 11;
  const TextStyle numbers = Style(8, kLabel);
  TextAt(c, face, "-1", (px0 + PillCentrePx(0.0)) / kScale, numberY, numbers);
  TextAt(c, face, "0", (px0 + PillCentrePx(0.5)) / kScale, numberY, numbers);
  TextAt(c, face, "+1", (px0 + PillCentrePx(1.0)) / kScale, numberY, numbers);
  const double wordsY = y1 + 9;
  TextAt(c, face, "polarity inverted", x0 - 1, wordsY, Style(7.5, kDim, Align::kLeft));
  TextAt(c, face, "widest stereo", (px0 + PillCentrePx(0.5)) / kScale, wordsY, Style(7.5, kDim));
  TextAt(c, face, "mono", x1 + 1, wordsY, Style(7.5, kDim, Align::kRight));
}

void DrawSliderFace(Canvas& c, const Typeface& face) {
  const double left = U(kSliderX + kHandleUnitsW / 2), right = U(kSliderX + kHandleUnitsW / 2 + kSliderTravel);
  const double cy = U(kSliderY + kHandleUnitsH / 2);
  // A dark slot along the whole travel, and the red wedge growing from mono to widen inside it.
  c.Fill(BoxOf(left - 8, cy - 12, right + 8, cy + 12),
         [=](double x, double y) { return sdf::RoundRect(x, y, left - 6, cy - 3, right + 6, cy + 3, 3); },
         WithAlpha(kInset, 0.9));
  const double thin = 1.2, thick = 9;
  const std::vector<double> wedge = {left, cy - thin, right, cy - thick, right, cy + thick, left, cy + thin};
  c.FillSoft(BoxOf(left, cy - thick, right, cy + thick), [&](double x, double y) { return sdf::Polygon(x, y, wedge); },
             WithAlpha(kRed, 0.35), 4);
  c.Fill(BoxOf(left, cy - thick, right, cy + thick), [&](double x, double y) { return sdf::Polygon(x, y, wedge) - 0.5; },
         [=](double x, double) { return Mix(kRedDeep, kRed, 0.35 + 0.65 * (x - left) / (right - left)); });
  // Ticks and figures above the travel at 0 %, 100 % and 200 %.
  const double tickTop = U(kSliderY - 6), tickBottom = U(kSliderY - 2.5);
  const char* figures[] = {"0 %", "100 %", "200 %"};
  for (int i = 0; i < 3; ++i) {
    const double x = left + (right - left) * i / 2.0;
    c.Fill(BoxOf(x - 2, tickTop - 2, x + 2, tickBottom + 2),
           [=](double px, double py) { return sdf::Capsule(px, py, x, tickTop, x, tickBottom, 0.8); }, kLabel);
    TextAt(c, face, figures[i], x / kScale, kSliderY - 12, Style(8, kLabel));
  }
  const double wordsY = kSliderY + kHandleUnitsH + 6;
  TextAt(c, face, "mono", left / kScale, wordsY, Style(7.5, kDim));
  TextAt(c, face, "widen", right / kScale, wordsY, Style(7.5, kDim));
}

void DrawKnobAndButtonLabels(Canvas& c, const Typeface& face) {
  const char* knobLabels[] = {"RELEASE", "BASS MONO", "I/O TRIM"};
  const char* buttonLabels[] = {"WIDTH LIMITER", "BASS MONO", "BYPASS"};
  const TextStyle heading = Style(8, kTitle, Align::kCentre, 0.12);
  const TextStyle buttonHeading = Style(7.5, kLabel, Align::kCentre, 0.1);
  for (int i = 0; i < 3; ++i) {
    TextAt(c, face, knobLabels[i], kKnobLefts[i] + kKnobPx / kScale / 2, kKnobTop - 8, heading);
    TextAt(c, face, buttonLabels[i], kButtonLefts[i] + kButtonPx / kScale / 2, kButtonTop + 25.5 + 8, buttonHeading);
  }
  // The release knob's travel: slow at its minimum end, fast at its maximum end.
  const double endY = kKnobTop + (kKnobCy - kArcRadius * std::cos(kArcStart)) / kScale + 3;
  const double reach = kArcRadius * std::sin(kArcEnd) / kScale;
  const double centreX = kKnobLefts[0] + kKnobCx / kScale;
  TextAt(c, face, "slow", centreX - reach - 3, endY, Style(7.5, kDim, Align::kRight));
  TextAt(c, face, "fast", centreX + reach + 3, endY, Style(7.5, kDim, Align::kLeft));
}

void DrawBrand(Canvas& c, const Typeface& face) {
  const double y = 258;
  const TextStyle name = Style(11, kTitle, Align::kLeft, 0.22);
  face.DrawCentredCaps(c, "SPANWRIGHT", U(14), U(y), name);
  const double after = face.Measure("SPANWRIGHT", name) + name.trackingEm * name.sizePx;
  face.DrawCentredCaps(c, "2", U(14) + after, U(y), Style(11, kRed, Align::kLeft));
  face.DrawCentredCaps(c, "STEREO WIDTH", U(14) + after + U(16), U(y), Style(6.5, kDim, Align::kLeft, 0.2));
}

Canvas DrawBackground(const Typeface& face) {
  Canvas c(1200, 580);
  c.Fill(BoxOf(0, 0, 1200, 580), [](double, double) { return -1e9; }, VerticalGradient(kWindowTop, kWindowBottom, 0, 580));
  Panel(c, face, 12, 12, 290, 152, "DYNAMIC WIDTH MODIFICATION");
  Panel(c, face, 304, 12, 588, 124, "STATIC WIDTH ADJUST");
  Panel(c, face, 12, 160, 290, 246, "OUTPUT CORRELATION");
  Panel(c, face, 304, 130, 588, 270, nullptr);
  DrawWidthMeterFace(c, face);
  DrawCorrelationFace(c, face);
  DrawSliderFace(c, face);
  DrawKnobAndButtonLabels(c, face);
  DrawBrand(c, face);
  return c;
}

// ---- moving parts ----

void DrawWidthMeterFrame(Canvas& c, int frame0, double top) {
  const double position = frame0 / double(kWidthMeterFrames - 1);
  const double mid = kWidthMeterW * 0.5, d = WidthLineOffsetPx(position);
  const double y0 = top, y1 = top + kWidthMeterH;
  for (double x : {mid - d, mid + d}) {
    auto line = [=](double px, double py) { return sdf::RoundRect(px, py, x - kWidthLinePx / 2, y0 + 3, x + kWidthLinePx / 2, y1 - 3, 1.5); };
    c.FillSoft(BoxOf(x - 12, y0, x + 12, y1), line, WithAlpha(kRed, 0.35), 4);
    c.Fill(BoxOf(x - 3, y0, x + 3, y1), line, kRed);
    if (d < 0.5) break;  // mono: both lines are one
  }
}

void DrawCorrelationFrame(Canvas& c, int frame0, double top) {
  const double cx = PillCentrePx(frame0 / double(kCorrMeterFrames - 1));
  const double cy = top + kCorrMeterH * 0.5;
  auto pill = [=](double x, double y) {
    return sdf::RoundRect(x, y, cx - kPillW / 2, cy - kPillH / 2, cx + kPillW / 2, cy + kPillH / 2, kPillH / 2);
  };
  c.FillSoft(BoxOf(cx - kPillW, top, cx + kPillW, top + kCorrMeterH), [=](double x, double y) { return pill(x, y - 1) + 1; },
             WithAlpha(kBlack, 0.7), 1.5);
  c.Fill(BoxOf(cx - kPillW, top, cx + kPillW, top + kCorrMeterH), pill,
         VerticalGradient(Hex(0xffffff), Hex(0xd6d7dc), cy - kPillH / 2, cy + kPillH / 2));
  c.Fill(BoxOf(cx - 2, top, cx + 2, top + kCorrMeterH),
         [=](double x, double y) { return sdf::Capsule(x, y, cx, cy - 3.5, cx, cy + 3.5, 1.0); }, Hex(0x1d1e22));
}

// One knob frame: fixed shading lit from above, only the pointer and the red fill move.
// `fromTop` makes the fill start at the top of the arc (the middle value) instead of its minimum.
void DrawKnobFrame(Canvas& c, int frame0, double top, bool fromTop) {
  const double value = frame0 / double(kKnobFrames - 1);
  const double angle = kArcStart + (kArcEnd - kArcStart) * value;
  const double cx = kKnobCx, cy = top + kKnobCy;
  const Box box = BoxOf(0, top, kKnobPx, top + kKnobPx);

  auto arc = [=](double a0, double a1) {
    return [=](double x, double y) { return sdf::Arc(x, y, cx, cy, kArcRadius, a0, a1, kArcWidth); };
  };
  c.Fill(box, arc(kArcStart, kArcEnd), Hex(0x33343b));
  const double from = fromTop ? std::min(0.0, angle) : kArcStart;
  const double to = fromTop ? std::max(0.0, angle) : angle;
  if (to - from > 1e-9) {
    c.FillSoft(box, arc(from, to), WithAlpha(kRed, 0.3), 3);
    c.Fill(box, arc(from, to), kRed);
  }

  auto body = [=](double x, double y) { return sdf::Circle(x, y, cx, cy, kBodyRadius); };
  c.FillSoft(box, [=](double x, double y) { return body(x, y - 4) + 1; }, WithAlpha(kBlack, 0.75), 4);
  c.Fill(box, body, VerticalGradient(Hex(0x5b5c64), Hex(0x26272c), cy - kBodyRadius, cy + kBodyRadius));
  c.Stroke(box, [=](double x, double y) { return body(x, y) + 0.75; }, 1.5, [=](double, double y) {
    return WithAlpha(kWhite, 0.28 * std::clamp(1.0 - (y - (cy - kBodyRadius)) / (1.2 * kBodyRadius), 0.0, 1.0));
  });
  auto face = [=](double x, double y) { return sdf::Circle(x, y, cx, cy, kBodyRadius - 5); };
  c.Fill(box, face, VerticalGradient(Hex(0x303137), Hex(0x3b3c43), cy - kBodyRadius, cy + kBodyRadius));
  c.Stroke(box, face, 1.0, WithAlpha(kBlack, 0.35));

  const double s = std::sin(angle), k = std::cos(angle);
  const double r0 = 11, r1 = kBodyRadius - 8;
  c.Fill(box, [=](double x, double y) { return sdf::Capsule(x, y, cx + s * r0, cy - k * r0, cx + s * r1, cy - k * r1, 2.2); },
         kWhite);
}

void DrawButtonFrame(Canvas& c, int frame0, double top) {
  const bool lit = frame0 == 1;
  const double cx = kButtonPx * 0.5, cy = top + kButtonWindowPx * 0.5 - (kButtonPx - kButtonWindowPx) * frame0;
  const Box box = BoxOf(0, top, kButtonPx, top + kButtonPx);
  auto well = [=](double x, double y) { return sdf::Circle(x, y, cx, cy, 23); };
  auto cap = [=](double x, double y) { return sdf::Circle(x, y, cx, cy, 18); };
  c.Fill(box, [=](double x, double y) { return well(x, y - 1); }, WithAlpha(Hex(0x5a5c64), 0.45));
  c.Fill(box, well, Hex(0x0d0e11));
  if (lit) c.FillSoft(box, cap, WithAlpha(kRed, 0.75), 3);
  c.FillSoft(box, [=](double x, double y) { return cap(x, y - 2); }, WithAlpha(kBlack, 0.6), 2);
  if (lit)
    c.Fill(box, cap, VerticalGradient(Hex(0xff5050), Hex(0xc80c14), cy - 18, cy + 18));
  else
    c.Fill(box, cap, VerticalGradient(Hex(0x6c6d75), Hex(0x3d3e44), cy - 18, cy + 18));
  c.Stroke(box, [=](double x, double y) { return cap(x, y) + 0.6; }, 1.2, [=](double, double y) {
    return WithAlpha(kWhite, (lit ? 0.45 : 0.3) * std::clamp(1.0 - (y - (cy - 18)) / 22.0, 0.0, 1.0));
  });
  // A soft reflection on the upper half of the cap.
  c.Fill(box, [=](double x, double y) { return sdf::Ellipse(x, y, cx, cy - 8, 11, 6.5); },
         [=](double, double y) { return WithAlpha(kWhite, (lit ? 0.28 : 0.14) * std::clamp(1.0 - (y - (cy - 14.5)) / 13.0, 0.0, 1.0)); });
}

Canvas DrawHandle() {
  Canvas c(kHandleW, kHandleH);
  const double cx = kHandleW * 0.5, cy = kHandleH * 0.5, rx = 16, ry = 32;
  const Box box = BoxOf(0, 0, kHandleW, kHandleH);
  auto oval = [=](double x, double y) { return sdf::Ellipse(x, y, cx, cy, rx, ry); };
  c.FillSoft(box, [=](double x, double y) { return oval(x, y - 1.5) + 0.5; }, WithAlpha(kBlack, 0.6), 1.5);
  c.Fill(box, oval, [=](double x, double y) {
    const Rgba vertical = Mix(Hex(0xffffff), Hex(0xd3d4da), (y - (cy - ry)) / (2 * ry));
    return Mix(vertical, Hex(0xbdbec5), std::pow(std::fabs(x - cx) / rx, 3.0));
  });
  c.Stroke(box, [=](double x, double y) { return oval(x, y) + 0.5; }, 1.0, WithAlpha(Hex(0x6e7077), 0.7));
  c.Fill(box, [=](double x, double y) { return sdf::Capsule(x, y, cx, cy - 19, cx, cy + 19, 1.4); }, Hex(0x1c1d21));
  return c;
}

template <class DrawFrame>
Canvas DrawStrip(int widthPx, int frameHeightPx, int frames, DrawFrame drawFrame) {
  Canvas c(widthPx, frameHeightPx * frames);
  for (int i = 0; i < frames; ++i) {
    Canvas frame(widthPx, frameHeightPx);
    drawFrame(frame, i);
    c.Place(frame, 0, i * frameHeightPx);
  }
  return c;
}

}  // namespace

const std::vector<ImageEntry>& EditorImages() {
  static const std::vector<ImageEntry> images = {
      {"Background@2x.png", 1200, 580, 1},
      {"corrMeter@2x.png", kCorrMeterW, kCorrMeterH * kCorrMeterFrames, kCorrMeterFrames},
      {"widthMeter@2x.png", kWidthMeterW, kWidthMeterH * kWidthMeterFrames, kWidthMeterFrames},
      {"widthKnob@2x.png", kHandleW, kHandleH, 1},
      {"widthKnobBkg@2x.png", kTrackW, kTrackH, 1},
      {"Knob@2x.png", kKnobPx, kKnobPx * kKnobFrames, kKnobFrames},
      {"trimKnob@2x.png", kKnobPx, kKnobPx * kKnobFrames, kKnobFrames},
      {"limiterBtn@2x.png", kButtonPx, kButtonPx * 2, 2},
  };
  return images;
}

Canvas DrawImage(const ImageEntry& entry, const Typeface& face) {
  const std::string& n = entry.fileName;
  if (n == "Background@2x.png") return DrawBackground(face);
  if (n == "corrMeter@2x.png")
    return DrawStrip(kCorrMeterW, kCorrMeterH, kCorrMeterFrames, [](Canvas& f, int i) { DrawCorrelationFrame(f, i, 0); });
  if (n == "widthMeter@2x.png")
    return DrawStrip(kWidthMeterW, kWidthMeterH, kWidthMeterFrames, [](Canvas& f, int i) { DrawWidthMeterFrame(f, i, 0); });
  if (n == "widthKnob@2x.png") return DrawHandle();
  if (n == "widthKnobBkg@2x.png") return Canvas(kTrackW, kTrackH);  // sizes the slider; the track is on the background
  if (n == "Knob@2x.png")
    return DrawStrip(kKnobPx, kKnobPx, kKnobFrames, [](Canvas& f, int i) { DrawKnobFrame(f, i, 0, false); });
  if (n == "trimKnob@2x.png")
    return DrawStrip(kKnobPx, kKnobPx, kKnobFrames, [](Canvas& f, int i) { DrawKnobFrame(f, i, 0, true); });
  if (n == "limiterBtn@2x.png")
    return DrawStrip(kButtonPx, kButtonPx, 2, [](Canvas& f, int i) { DrawButtonFrame(f, i, 0); });
  throw std::invalid_argument("no such editor image: " + n);
}

Canvas DrawPreview(const Typeface& face) {
  Canvas c = DrawBackground(face);
  auto frameOf = [](int frames, double value) { return static_cast<int>((frames - 1) * value + 0.5); };
  auto place = [&](const Canvas& frame, double xUnits, double yUnits) {
    c.Over(frame, static_cast<int>(std::lround(U(xUnits))), static_cast<int>(std::lround(U(yUnits))));
  };
  const TextStyle valueText = Style(17, Hex(0xff0000));
  auto valueAt = [&](const char* text, double left, double right, double top) {
    face.Draw(c, text, U((left + right) / 2), U(top) + 1.05 * valueText.sizePx, valueText);
  };

  Canvas width(kWidthMeterW, kWidthMeterH);
  DrawWidthMeterFrame(width, frameOf(kWidthMeterFrames, 0.42), 0);
  place(width, kWidthMeterX, kWidthMeterY);
  Canvas corr(kCorrMeterW, kCorrMeterH);
  DrawCorrelationFrame(corr, frameOf(kCorrMeterFrames, 0.78), 0);
  place(corr, kCorrMeterX, kCorrMeterY);

  const double widthValue = 0.5;
  place(DrawHandle(), kSliderX + kSliderTravel * widthValue, kSliderY);
  valueAt("100 %", kSliderX, kSliderX + kTrackW / kScale, kSliderY + kTrackH / kScale - 18);

  const double knobValues[] = {0.5, 0.477, 0.5};
  const char* knobTexts[] = {"0.50", "90 Hz", "0.0 dB"};
  for (int i = 0; i < 3; ++i) {
    Canvas knob(kKnobPx, kKnobPx);
    DrawKnobFrame(knob, frameOf(kKnobFrames, knobValues[i]), 0, i == 2);
    place(knob, kKnobLefts[i], kKnobTop);
    valueAt(knobTexts[i], kKnobLefts[i], kKnobLefts[i] + 60, kKnobTop + 60 - 18);
  }
  const Canvas buttons = DrawStrip(kButtonPx, kButtonPx, 2, [](Canvas& f, int i) { DrawButtonFrame(f, i, 0); });
  for (int i = 0; i < 3; ++i) {
    const int frame0 = i == 1 ? 1 : 0;  // as the editor reads it: a whole-unit window down the strip
    place(buttons.Crop(0, kButtonWindowPx * frame0, kButtonPx, kButtonWindowPx), kButtonLefts[i], kButtonTop);
  }
  // The framework's corner resizer: a white triangle in the bottom-right 17-unit square.
  const std::vector<double> corner = {U(600), U(273), U(600), U(290), U(583), U(290)};
  c.Fill(BoxOf(U(583), U(273), U(600), U(290)), [&](double x, double y) { return sdf::Polygon(x, y, corner); }, kWhite);
  return c;
}

}  // namespace artwork
