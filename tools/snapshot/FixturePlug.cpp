// The snapshot fixture: procedural artwork at twice the editor scale and a layout over the stock controls.
// Single-threaded.
#include "FixturePlug.h"

#include <stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "IControls.h"
#include "IGraphicsHeadless.h"
#include "IPlugParameter.h"

namespace snapshot {
using namespace iplug;
using namespace iplug::igraphics;

namespace {

// The editor's size in units. Each artwork image is drawn at twice this in pixels and saved under
// an @2x name.
constexpr int kWidth = 400, kHeight = 200;
constexpr double kPi = 3.14159265358979323846;

// Straight RGBA canvas with coverage-weighted painting.
struct Canvas {
  // Starts fully transparent, with all four channels at 0 and rows of w * 4 bytes.
  Canvas(int w, int h) : w(w), h(h), px(static_cast<size_t>(w) * h * 4, 0) {}
  // Paints c over the pixel using straight, unpremultiplied colour. Opacity a is c's alpha times
  // coverage, capped at 1, and the new alpha is oa = a + da(1 - a). Each channel is weighted by
  // its share of oa: red at coverage 0.5 on opaque black gives oa = 1 and R = lround(127.5) = 128.
  // Points off the canvas, or with no coverage, are skipped.
  void Blend(int x, int y, const IColor& c, double coverage) {
    if (x < 0 || y < 0 || x >= w || y >= h || coverage <= 0.0) return;
    unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    const double a = c.A / 255.0 * std::min(coverage, 1.0);
    const double da = p[3] / 255.0, oa = a + da * (1.0 - a);
    auto mix = [&](int s, unsigned char d) {
      return oa > 0.0 ? static_cast<unsigned char>(std::lround((s * a + d * da * (1.0 - a)) / oa)) : 0;
    };
    p[0] = mix(c.R, p[0]);
    p[1] = mix(c.G, p[1]);
    p[2] = mix(c.B, p[2]);
    p[3] = static_cast<unsigned char>(std::lround(oa * 255.0));
  }
  // Paints where inside(x, y) holds, 4 x 4 samples per pixel, within a box.
  void Shape(int x0, int y0, int x1, int y1, const IColor& c, const std::function<bool(double, double)>& inside) {
    // Tests each pixel at the 16 centres of a 4 x 4 grid and blends with coverage hits / 16, so a
    // pixel half inside gets 8 / 16 = 0.5. The box is half-open: x0 to x1 - 1 and y0 to y1 - 1.
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0);
        Blend(x, y, c, hits / 16.0);
      }
  }
  void Rect(int x0, int y0, int x1, int y1, const IColor& c) {
    Shape(x0, y0, x1, y1, c, [](double, double) { return true; });
  }
  bool Write(const std::string& path) const { return stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4) != 0; }
  int w, h;
  std::vector<unsigned char> px;
};

void DrawArtwork(const std::string& dir) {
  // Background: a vertical gradient with two framed panels.
  Canvas bg(kWidth * 2, kHeight * 2);
  // Draws one-pixel rows that brighten downwards in integer steps: row 0 is (40, 44, 52) and row
  // 399 is (59, 63, 76).
  for (int y = 0; y < bg.h; ++y) bg.Rect(0, y, bg.w, y + 1, IColor(255, 40 + y / 20, 44 + y / 20, 52 + y / 16));
  // Panel coordinates are in pixels, so 20..460 spans 10..230 units in the editor.
  bg.Rect(20, 20, 460, 380, IColor(255, 28, 30, 36));
  bg.Rect(500, 20, 780, 380, IColor(255, 28, 30, 36));
  bg.Write(dir + "/fixtureBackground@2x.png");

  // Meter: 41 frames of 200 x 16 units, a bar filling from the left.
  constexpr int meterFrames = 41, mw = 400, mh = 32;
  Canvas meter(mw, mh * meterFrames);
  for (int f = 0; f < meterFrames; ++f) {
    const int top = f * mh;
    meter.Rect(0, top + 8, mw, top + 24, IColor(255, 60, 60, 66));
    // The fill grows linearly with the frame: frame 0 is empty, frame 20 fills 400 * 20 / 40 = 200
    // pixels and frame 40 is full.
    const int fill = mw * f / (meterFrames - 1);
    meter.Rect(0, top + 8, fill, top + 24, IColor(255, 230, 40, 40));
  }
  meter.Write(dir + "/fixtureMeter@2x.png");

  // Knob: 61 frames of 60 x 60 units, a disc with a pointer from -135 to +135 degrees.
  constexpr int knobFrames = 61, ks = 120;
  Canvas knob(ks, ks * knobFrames);
  for (int f = 0; f < knobFrames; ++f) {
    const double cx = ks / 2.0, cy = f * ks + ks / 2.0;
    // Frame 0 points at -135 degrees and frame 60 at +135, 4.5 degrees apart. Frame 30 is at 0 and
    // points straight up, because dy = -cos(angle) and y grows downwards.
    const double angle = (-135.0 + 270.0 * f / (knobFrames - 1)) * kPi / 180.0;
    // Each frame draws a light disc of radius 50 pixels, then a darker face of radius 44 over it,
    // then the pointer.
    knob.Shape(0, f * ks, ks, (f + 1) * ks, IColor(255, 200, 200, 205),
               [&](double x, double y) { return std::hypot(x - cx, y - cy) <= 50.0; });
    knob.Shape(0, f * ks, ks, (f + 1) * ks, IColor(255, 90, 92, 100),
               [&](double x, double y) { return std::hypot(x - cx, y - cy) <= 44.0; });
    const double dx = std::sin(angle), dy = -std::cos(angle);
    knob.Shape(0, f * ks, ks, (f + 1) * ks, IColor(255, 255, 255, 255), [&](double x, double y) {
      // along is the distance out from the centre along the pointer, and across the distance to
      // its side. The pointer runs from 10 to 44 pixels out and is 6 pixels wide.
      const double along = (x - cx) * dx + (y - cy) * dy, across = (x - cx) * dy - (y - cy) * dx;
      return along >= 10.0 && along <= 44.0 && std::fabs(across) <= 3.0;
    });
  }
  knob.Write(dir + "/fixtureKnob@2x.png");

  // Switch: two frames of 30 x 30 units, grey then lit red.
  Canvas sw(60, 120);
  for (int f = 0; f < 2; ++f) {
    const double cx = 30.0, cy = f * 60 + 30.0;
    sw.Shape(0, f * 60, 60, (f + 1) * 60, f ? IColor(255, 230, 40, 40) : IColor(255, 110, 110, 116),
             [&](double x, double y) { return std::hypot(x - cx, y - cy) <= 24.0; });
  }
  sw.Write(dir + "/fixtureSwitch@2x.png");
}

// The bound parameter's value with its unit, centred in the bounds.
class ValueText : public IControl {
 public:
  ValueText(const IRECT& bounds, int paramIdx, const IText& text) : IControl(bounds, paramIdx) { mText = text; }
  void Draw(IGraphics& g) override {
    std::string display;
    if (const IParam* p = GetParam()) {
      p->GetDisplay(p->FromNormalized(GetValue()), false, display);
      // Adds the unit after a space only when the parameter has one; Bypass has none.
      if (*p->GetLabel()) display += std::string(" ") + p->GetLabel();
    }
    g.DrawText(mText, display.c_str(), mRECT, &mBlend);
  }
};

Config FixtureConfig() {
  return Config(FixturePlug::kNumParams, 1, "2-2", "Fixture", "Fixture", "Snapshot", 0x00010000, 0x46697874,
                0x536e6170, 0, false, false, false, false, 0, true, kWidth, kHeight, kWidth / 2, kWidth * 2,
                kHeight / 2, kHeight * 2, false, "");
}

}  // namespace

FixturePlug::FixturePlug() : IPlugHeadless(InstanceInfo(), FixtureConfig()) {
  GetParam(kGain)->InitDouble("Gain", 0.0, -12.0, 12.0, 0.1, "dB");
  GetParam(kBypass)->InitEnum("Bypass", 0, 2, "", 0, "", "Off", "On");
  char tmpl[] = "/tmp/snapshot-fixture-XXXXXX";
  // If no temporary folder can be made, mArtFolder stays empty and no artwork is drawn.
  if (const char* dir = ::mkdtemp(tmpl)) {
    mArtFolder = dir;
    DrawArtwork(mArtFolder);
  }
  mMakeGraphicsFunc = [this]() -> IGraphics* { return new IGraphicsHeadless(*this, kWidth, kHeight, 60, 1.f); };
  mLayoutFunc = [this](IGraphics* g) { Layout(g); };
}

FixturePlug::~FixturePlug() {
  // Closes the editor first. The names below must match the files DrawArtwork writes, or the
  // folder stays non-empty and rmdir fails.
  CloseWindow();
  if (!mArtFolder.empty()) {
    for (const char* f : {"fixtureBackground@2x.png", "fixtureMeter@2x.png", "fixtureKnob@2x.png", "fixtureSwitch@2x.png"})
      ::unlink((mArtFolder + "/" + f).c_str());
    ::rmdir(mArtFolder.c_str());
  }
}

void FixturePlug::Layout(IGraphics* g) {
  auto art = [this](const char* name) { return mArtFolder + "/" + name; };
  // Image names here leave out the @2x that the files on disk carry.
  g->AttachBackground(art("fixtureBackground.png").c_str());
  g->LoadFont("Sans", SNAPSHOT_FIXTURE_FONT);
  g->AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_WHITE, COLOR_WHITE, COLOR_WHITE, 17.f);
  // Each frame count given to LoadBitmap must equal the frames drawn: 41 for the meter, 61 for the
  // knob and 2 for the switch.
  const IBitmap meter = g->LoadBitmap(art("fixtureMeter.png").c_str(), 41);
  // A --meter option finds the meter by kCtrlTagMeter.
  g->AttachControl(new IBitmapControl(20.f, 40.f, meter), kCtrlTagMeter);
  const IBitmap knob = g->LoadBitmap(art("fixtureKnob.png").c_str(), 61);
  g->AttachControl(new IBKnobControl(290.f, 30.f, knob, kGain));
  const IText valueStyle(17.f, COLOR_RED, "Sans", EAlign::Center, EVAlign::Top);
  // 120 units wide and centred at 320, under the knob, whose 60-unit frames place it at 290..350.
  g->AttachControl(new ValueText(IRECT(260.f, 95.f, 380.f, 117.f), kGain, valueStyle));
  const IBitmap sw = g->LoadBitmap(art("fixtureSwitch.png").c_str(), 2);
  g->AttachControl(new IBSwitchControl(305.f, 140.f, sw, kBypass));
  g->AttachControl(new ValueText(IRECT(20.f, 70.f, 220.f, 90.f), kBypass,
                                 IText(14.f, COLOR_WHITE, "Sans", EAlign::Near, EVAlign::Middle)));
  g->SetScaleConstraints(0.5f, 2.f);
  g->EnableMouseOver(true);
}

}  // namespace snapshot
