// What the editor draws, pixel by pixel, on a screen of scale 2, where the scale-2 images land one to one:
// the frames chosen for values, greyed knobs, the meters' frames and the value texts. Expected pixels are
// composed from the committed images themselves. Test thread only.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "EditorFixture.h"

namespace editor_test {
namespace {

using namespace iplug::igraphics;
using spanwright::kBassMono;
using spanwright::kCorrelationLimiter;
using spanwright::kFrequency;
using spanwright::kGainTrim;
using spanwright::kSpeed;
using spanwright::kWidth;

constexpr int kScreenScale = 2;

// One image layer drawn over the background: which frame of which image, where (editor units), how strongly.
struct Layer {
  std::string image;
  int frame;          // from 1
  int frameHeightPx;  // one frame's height in the image's pixels as the editor cuts it
  IRECT at;           // editor units
  double weight = 1.0;
};

class DrawingTest : public EditorFixture {
 protected:
  IGraphics& OpenAtScreenScale2() {
    IGraphics& ui = Open();
    ui.SetScreenScale(static_cast<float>(kScreenScale));
    return ui;
  }

  void Redraw() {
    UI().SetAllControlsDirty();
    UI().DrawIfDirty();
  }

  // The background with the layers over it, at frame pixel (px, py).
  static IColor Expected(int px, int py, const std::vector<Layer>& layers) {
    IColor c = ImageAt2x("Background.png").At(px, py);
    for (const Layer& layer : layers) {
      const int left = static_cast<int>(layer.at.L * kScreenScale), top = static_cast<int>(layer.at.T * kScreenScale);
      const int right = static_cast<int>(layer.at.R * kScreenScale);
      const int bottom = static_cast<int>(layer.at.B * kScreenScale);
      if (px < left || px >= right || py < top || py >= bottom) continue;
      const Image& img = ImageAt2x(layer.image);
      c = Over(img.At(px - left, (layer.frame - 1) * layer.frameHeightPx + (py - top)), c, layer.weight);
    }
    return c;
  }

  // Largest channel difference between the drawn frame and the expected composition over a region (units).
  int MaxDifference(const IRECT& region, const std::vector<Layer>& layers) {
    int worst = 0;
    for (int py = static_cast<int>(region.T * kScreenScale); py < static_cast<int>(region.B * kScreenScale); ++py)
      for (int px = static_cast<int>(region.L * kScreenScale); px < static_cast<int>(region.R * kScreenScale); ++px)
        worst = std::max(worst, ColorDistance(UI().GetFramePixel(px, py), Expected(px, py, layers)));
    return worst;
  }

  struct TextInk {
    int pixels = 0;        // drawn pixels that differ clearly from the picture without text and are red
    int fullStrength = 0;  // of those, pixels of the pure text colour
    double meanX = 0;      // editor units
  };
  // Red ink that the picture without text does not have, inside a value-text strip.
  TextInk InkIn(const IRECT& strip, const std::vector<Layer>& layers) {
    TextInk ink;
    double sumX = 0;
    for (int py = static_cast<int>(strip.T * kScreenScale); py < static_cast<int>(strip.B * kScreenScale); ++py)
      for (int px = static_cast<int>(strip.L * kScreenScale); px < static_cast<int>(strip.R * kScreenScale); ++px) {
        const IColor drawn = UI().GetFramePixel(px, py);
        if (ColorDistance(drawn, Expected(px, py, layers)) < 60) continue;
        if (drawn.R < 150 || drawn.G > 90 || drawn.B > 90) continue;
        ++ink.pixels;
        sumX += (px + 0.5) / kScreenScale;
        if (drawn.R >= 235 && drawn.G <= 30 && drawn.B <= 30) ++ink.fullStrength;
      }
    ink.meanX = ink.pixels ? sumX / ink.pixels : 0;
    return ink;
  }

  static Layer KnobLayer(const char* image, float left, int frame, double weight = 1.0) {
    return Layer{image, frame, 120, IRECT(left, 147.5f, left + 60, 207.5f), weight};
  }
};

// Above the value strip (the knob frame's top 42 units) the drawn knob is its frame over the background.
TEST_F(DrawingTest, KnobsShowTheFrameForTheirValue) {
  OpenAtScreenScale2();
  const struct {
    int param;
    double value;
    const char* image;
    float left;
    int frame;  // int(100 * v + 0.5) + 1 for the normalised value v
  } rows[] = {
      {kSpeed, 0.5, "Knob.png", 315, 51},     {kSpeed, 0.25, "Knob.png", 315, 26},
      {kSpeed, 0.0, "Knob.png", 315, 1},      {kSpeed, 1.0, "Knob.png", 315, 101},
      {kGainTrim, 0.0, "trimKnob.png", 521, 51}, {kGainTrim, -5.0, "trimKnob.png", 521, 1},
      {kGainTrim, 2.5, "trimKnob.png", 521, 76}, {kFrequency, 300, "Knob.png", 418, 101},
  };
  for (const auto& row : rows) {
    SetParamFromHost(row.param, row.value);
    Redraw();
    const IRECT aboveText(row.left, 147.5f, row.left + 60, 189.5f);
    EXPECT_LE(MaxDifference(aboveText, {KnobLayer(row.image, row.left, row.frame)}), 2)
        << row.image << " for value " << row.value << " should show frame " << row.frame;
    if (row.frame != 51) {
      EXPECT_GT(MaxDifference(aboveText, {KnobLayer(row.image, row.left, 51)}), 40) << "frames differ";
    }
  }
}

TEST_F(DrawingTest, GreyedKnobIsDrawnAtAQuarterWeightWithItsTextAtFullStrength) {
  SetParamFromHost(kCorrelationLimiter, 1);
  SetParamFromHost(kBassMono, 1);
  OpenAtScreenScale2();
  Redraw();
  for (float left : {315.f, 418.f}) {
    const int frame = left == 315.f ? 51 : static_cast<int>(100 * std::log(3.0) / std::log(10.0) + 0.5) + 1;
    const IRECT aboveText(left, 147.5f, left + 60, 189.5f);
    EXPECT_LE(MaxDifference(aboveText, {KnobLayer("Knob.png", left, frame, 0.25)}), 2) << "knob at " << left;
    const TextInk ink = InkIn(IRECT(left, 189.5f, left + 60, 211.5f), {KnobLayer("Knob.png", left, frame, 0.25)});
    EXPECT_GT(ink.fullStrength, 10) << "knob at " << left;
  }
  // The GainTrim knob is not greyed.
  EXPECT_LE(MaxDifference(IRECT(521, 147.5f, 581, 189.5f), {KnobLayer("trimKnob.png", 521, 51)}), 2);
}

TEST_F(DrawingTest, MetersShowTheFrameForTheirValue) {
  OpenAtScreenScale2();
  const struct {
    double value;
    int widthFrame, correlationFrame;
  } rows[] = {{0.0, 1, 1}, {0.5, 41, 51}, {1.0, 81, 101}, {0.25, 21, 26}};
  for (const auto& row : rows) {
    plug->Core().mBlockMinGain = 1.f;
    SetParamFromHost(kWidth, 200 * row.value);
    plug->Core().mCorrelationMeter = static_cast<float>(row.value);
    plug->Core().mMetersFresh = true;
    plug->OnTimer();
    Redraw();
    const IRECT widthMeter(31, 47, 271, 128), correlationMeter(35.5f, 200, 264.5f, 209);
    EXPECT_LE(MaxDifference(widthMeter, {Layer{"widthMeter.png", row.widthFrame, 162, widthMeter}}), 2)
        << "width meter at " << row.value;
    EXPECT_LE(MaxDifference(correlationMeter, {Layer{"corrMeter.png", row.correlationFrame, 18, correlationMeter}}), 2)
        << "correlation meter at " << row.value;
  }
}

TEST_F(DrawingTest, SliderHandleAndButtonsShowWhereTheValuesPutThem) {
  OpenAtScreenScale2();
  for (double widthPercent : {0.0, 100.0, 200.0}) {
    SetParamFromHost(kWidth, widthPercent);
    Redraw();
    const float left = 326.5f + 224.f * static_cast<float>(widthPercent / 200);
    const IRECT handle(left, 57.5f, left + 18, 91.5f);
    const IRECT trackAbove(326.5f, 57.5f, 568.5f, 99.5f);  // the track picture is transparent
    EXPECT_LE(MaxDifference(trackAbove, {Layer{"widthKnob.png", 1, 68, handle}}), 2) << "Width " << widthPercent;
  }
  // 51-pixel frames make 25-unit frames: the editor cuts the strip every 50 pixels.
  const IRECT bypass(540, 216, 565, 241);
  EXPECT_LE(MaxDifference(bypass, {Layer{"limiterBtn.png", 1, 50, bypass}}), 2);
  Click(552, 228);
  Redraw();
  EXPECT_LE(MaxDifference(bypass, {Layer{"limiterBtn.png", 2, 50, bypass}}), 2);
}

// "100 %", "0.50", "90 Hz" and "0.0 dB" at the defaults: red ink centred in each value strip.
TEST_F(DrawingTest, ValueTextsAreDrawnCentredInTheirStrips) {
  OpenAtScreenScale2();
  Redraw();
  const struct {
    const char* what;
    IRECT strip;
    std::vector<Layer> under;
  } rows[] = {
      {"Width", IRECT(326.5f, 99.5f, 568.5f, 121.5f), {}},
      {"Speed", IRECT(315, 189.5f, 375, 211.5f), {KnobLayer("Knob.png", 315, 51)}},
      {"Frequency", IRECT(418, 189.5f, 478, 211.5f), {KnobLayer("Knob.png", 418, 49)}},
      {"GainTrim", IRECT(521, 189.5f, 581, 211.5f), {KnobLayer("trimKnob.png", 521, 51)}},
  };
  std::vector<int> inkPixels;
  for (const auto& row : rows) {
    const TextInk ink = InkIn(row.strip, row.under);
    EXPECT_GT(ink.pixels, 60) << row.what;
    EXPECT_GT(ink.fullStrength, 10) << row.what;
    EXPECT_NEAR(ink.meanX, row.strip.MW(), 4.0) << row.what;
    inkPixels.push_back(ink.pixels);
  }
  // Nothing is written outside the strips: around the Width strip the picture is the background's.
  EXPECT_LE(MaxDifference(IRECT(326.5f, 121.5f, 568.5f, 125), {}), 2);

  // The text follows the value: "200 %" is wider than "0 %".
  SetParamFromHost(kWidth, 0);
  Redraw();
  const TextInk narrow = InkIn(rows[0].strip, {});
  SetParamFromHost(kWidth, 200);
  Redraw();
  const TextInk wide = InkIn(rows[0].strip, {});
  EXPECT_GT(wide.pixels, narrow.pixels);
}

}  // namespace
}  // namespace editor_test
