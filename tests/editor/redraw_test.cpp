// Spanwright2's editor redrawn piece by piece as a window shows it: whatever a change redraws, the frame must
// equal a full redraw, at every draw scale the resizer allows and on screens of scale 1 and 2; the value-entry
// field paints nothing outside itself; and only what looks different is redrawn. Test thread only.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "EditorFixture.h"

namespace editor_test {
namespace {

using namespace iplug::igraphics;
using spanwright::kBassMono;
using spanwright::kFrequency;
using spanwright::kGainTrim;
using spanwright::kSpeed;
using spanwright::kWidth;
using spanwright::kCtrlTagCorrelationMeter;
using spanwright::kCtrlTagWidthMeter;

struct FrameDifference {
  int pixels = 0;  // pixels that differ
  int worst = 0;   // largest channel difference
  int x = -1, y = -1;
};

FrameDifference Compare(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int width) {
  FrameDifference d;
  for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
    int worst = 0;
    for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(a[i + c] - b[i + c]));
    if (!worst) continue;
    ++d.pixels;
    if (worst > d.worst) {
      d.worst = worst;
      d.x = static_cast<int>((i / 4) % width);
      d.y = static_cast<int>((i / 4) / width);
    }
  }
  return d;
}

std::string Describe(const FrameDifference& d) {
  char text[96];
  std::snprintf(text, sizeof text, "%d pixels differ, worst %d/255 at (%d, %d)", d.pixels, d.worst, d.x, d.y);
  return text;
}

struct Scales {
  float draw, screen;
};
const Scales kScales[] = {{0.67f, 1.f}, {1.f, 1.f}, {1.5f, 1.f}, {0.67f, 2.f}, {1.f, 2.f}, {1.5f, 2.f}};

class RedrawTest : public EditorFixture {
 protected:
  IGraphics& OpenAt(const Scales& s) {
    IGraphics& ui = Open();
    ui.SetScreenScale(s.screen);
    ui.Resize(600, 290, s.draw);
    ui.DrawIfDirty();
    return ui;
  }

  // The frame after the partial redraws so far next to the same state drawn in full.
  FrameDifference PartialAgainstFull() {
    UI().DrawIfDirty();
    const std::vector<unsigned char> partial = UI().GetFrameRGBA();
    UI().SetAllControlsDirty();
    UI().DrawIfDirty();
    return Compare(partial, UI().GetFrameRGBA(), UI().FrameWidth());
  }

  void SetMeters(double width, double correlation) {
    UI().GetControlWithTag(kCtrlTagWidthMeter)->SetValueFromDelegate(width);
    UI().GetControlWithTag(kCtrlTagCorrelationMeter)->SetValueFromDelegate(correlation);
  }

  // The pixel rectangle that holds every pixel the area in editor units touches.
  IRECT PixelsOf(const IRECT& r) const {
    const float s = plug->GetUI()->GetTotalScale();
    return IRECT(std::floor(r.L * s), std::floor(r.T * s), std::ceil(r.R * s), std::ceil(r.B * s));
  }
};

// Every value text changes width, the widest ("-5.0 dB") overfills its 60-unit strip, and the texts reach 4
// units below the controls; each step is drawn as a window's frame timer draws it.
TEST_F(RedrawTest, PartialRedrawsEqualAFullRedraw) {
  const struct Step {
    const char* what;
    int param;      // -1: the meters
    double value;   // parameter value, or the width meter's value
  } steps[] = {
      {"GainTrim -5.0 dB", kGainTrim, -5.0}, {"GainTrim 5.0 dB", kGainTrim, 5.0},
      {"GainTrim -4.9 dB", kGainTrim, -4.9}, {"GainTrim 0.0 dB", kGainTrim, 0.0},
      {"Speed 0.00", kSpeed, 0.0},           {"Speed 1.00", kSpeed, 1.0},
      {"Frequency 300 Hz", kFrequency, 300}, {"Frequency 30 Hz", kFrequency, 30},
      {"BassMono greys Frequency", kBassMono, 1}, {"Frequency 211 Hz greyed", kFrequency, 211},
      {"Width 0 %", kWidth, 0},              {"Width 200 %", kWidth, 200},
      {"Width 37 %", kWidth, 37},            {"meters", -1, 0.8},
      {"meters", -1, 0.13},                  {"BassMono back on", kBassMono, 0},
  };
  for (const Scales& s : kScales) {
    SCOPED_TRACE("draw scale " + std::to_string(s.draw) + ", screen scale " + std::to_string(s.screen));
    OpenAt(s);
    for (const Step& step : steps) {
      if (step.param < 0)
        SetMeters(step.value, 1.0 - step.value);
      else
        SetParamFromHost(step.param, step.value);
      const FrameDifference d = PartialAgainstFull();
      EXPECT_EQ(d.pixels, 0) << step.what << ": " << Describe(d);
    }
    // A resize redraws everything; the first change after it is drawn in part again.
    UI().Resize(600, 290, s.draw == 1.5f ? 0.67f : 1.5f);
    UI().DrawIfDirty();
    SetParamFromHost(kGainTrim, -5.0);
    const FrameDifference d = PartialAgainstFull();
    EXPECT_EQ(d.pixels, 0) << "after a resize: " << Describe(d);
    Close();
  }
}

// The field opens over the GainTrim knob at the value-entry size of each build (17 units in the VST3 build, a
// quarter larger in the AAX build); opening it, typing and moving the caret change no pixel outside it.
TEST_F(RedrawTest, ValueEntryPaintsNothingOutsideItsField) {
  const float sizes[] = {17.f, 21.25f};
  const Scales scales[] = {{1.f, 1.f}, {1.5f, 2.f}, {0.67f, 1.f}};
  for (float size : sizes) {
    for (const Scales& s : scales) {
      SCOPED_TRACE("entry text " + std::to_string(size) + ", draw scale " + std::to_string(s.draw) +
                   ", screen scale " + std::to_string(s.screen));
      OpenAt(s);
      SetParamFromHost(kGainTrim, -4.9);
      UI().DrawIfDirty();
      const std::vector<unsigned char> closed = UI().GetFrameRGBA();
      const int width = UI().FrameWidth();

      IKnobControl& knob = Knob(kTrimKnobIdx);
      const IText valueText = knob.GetText();
      IText entryText = valueText;
      entryText.mSize = size;
      knob.SetText(entryText);
      knob.PromptUserInput(0);
      knob.SetText(valueText);
      ASSERT_TRUE(UI().TextEntryIsOpen());
      ASSERT_FLOAT_EQ(UI().GetTextEntryStyle().mSize, size);
      const IRECT field = PixelsOf(UI().GetTextEntryRect());

      auto changedOutside = [&](const char* what) {
        UI().DrawIfDirty();
        const std::vector<unsigned char> open = UI().GetFrameRGBA();
        int changed = 0, worst = 0;
        for (int y = 0; y < UI().FrameHeight(); ++y)
          for (int x = 0; x < width; ++x) {
            if (field.Contains(static_cast<float>(x), static_cast<float>(y))) continue;
            const size_t i = (static_cast<size_t>(y) * width + x) * 4;
            int d = 0;
            for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(open[i + c] - closed[i + c]));
            if (d) ++changed;
            worst = std::max(worst, d);
          }
        EXPECT_EQ(changed, 0) << what << ": worst " << worst << "/255";
      };
      changedOutside("opened");
      UI().OnTextEntryKey(IGraphics::kKeyEnd);
      changedOutside("caret at the end");
      for (int k = 0; k < 8; ++k) UI().OnTextEntryKey(IGraphics::kKeyBackspace);
      changedOutside("emptied");
      for (char c : std::string("-4.9")) UI().OnTextEntryChar(c);
      changedOutside("typed -4.9");
      UI().OnTextEntryKey(IGraphics::kKeyHome);
      changedOutside("caret at the start");
      UI().CancelTextEntry();
      UI().DrawIfDirty();
      const FrameDifference d = Compare(closed, UI().GetFrameRGBA(), width);
      EXPECT_EQ(d.pixels, 0) << "closed again: " << Describe(d);
      Close();
    }
  }
}

// A meter's value that shows the same frame redraws nothing; the meters and knobs redraw only themselves.
TEST_F(RedrawTest, OnlyAChangeOfTheShownFrameOrTextIsRedrawn) {
  IGraphics& ui = Open();
  ui.DrawIfDirty();
  IControl& widthMeter = *ui.GetControlWithTag(kCtrlTagWidthMeter);
  IControl& correlationMeter = *ui.GetControlWithTag(kCtrlTagCorrelationMeter);
  IRECT dirty;

  // 81 frames: values within 1/160 of 0.5 show frame 41, as 0.5 does.
  widthMeter.SetValueFromDelegate(0.5);
  ui.DrawIfDirty();
  for (double v : {0.503, 0.497, 0.5061}) {
    widthMeter.SetValueFromDelegate(v);
    EXPECT_FALSE(ui.IsDirty(dirty)) << "width meter at " << v << " still shows frame 41";
    EXPECT_FALSE(ui.DrawIfDirty());
  }
  widthMeter.SetValueFromDelegate(0.52);  // frame 43
  ASSERT_TRUE(ui.IsDirty(dirty));
  EXPECT_EQ(dirty, widthMeter.GetRECT());
  ui.DrawIfDirty();
  // Back and forth between two frames before the next frame tick: the frame shown is the one drawn.
  widthMeter.SetValueFromDelegate(0.7);
  widthMeter.SetValueFromDelegate(0.52);
  EXPECT_FALSE(ui.IsDirty(dirty));

  // 101 frames: 0.2 and 0.204 both show frame 21.
  correlationMeter.SetValueFromDelegate(0.2);
  ui.DrawIfDirty();
  correlationMeter.SetValueFromDelegate(0.204);
  EXPECT_FALSE(ui.IsDirty(dirty));
  correlationMeter.SetValueFromDelegate(0.21);
  ASSERT_TRUE(ui.IsDirty(dirty));
  EXPECT_EQ(dirty, correlationMeter.GetRECT());
  ui.DrawIfDirty();

  // Speed shows two decimals and 101 frames: 0.5 and 0.501 look alike, 0.51 shows another frame and text.
  IKnobControl& speed = Knob(kSpeedKnobIdx);
  SetParamFromHost(kSpeed, 0.5);
  ui.DrawIfDirty();
  speed.SetValueFromDelegate(0.501);
  EXPECT_FALSE(ui.IsDirty(dirty));
  SetParamFromHost(kSpeed, 0.51);
  ASSERT_TRUE(ui.IsDirty(dirty));
  EXPECT_TRUE(speed.GetRECT().Union(speed.GetValueTextRect()).Contains(dirty));
  ui.DrawIfDirty();
  // The same frame with another text: 90 and 91 Hz both show frame 49.
  SetParamFromHost(kFrequency, 90);
  ui.DrawIfDirty();
  SetParamFromHost(kFrequency, 91);
  EXPECT_TRUE(ui.IsDirty(dirty)) << "the text changed";
}

// Two meters far apart are two areas: the space between them is neither redrawn nor pushed to the window.
TEST_F(RedrawTest, TwoMetersMovingAreTwoSeparateAreas) {
  IGraphics& ui = Open();
  ui.DrawIfDirty();
  IControl& widthMeter = *ui.GetControlWithTag(kCtrlTagWidthMeter);
  IControl& correlationMeter = *ui.GetControlWithTag(kCtrlTagCorrelationMeter);
  widthMeter.SetValueFromDelegate(0.9);
  correlationMeter.SetValueFromDelegate(0.9);
  const std::vector<IRECT> areas = ui.GetDirtyRects();
  ASSERT_EQ(areas.size(), 2u);
  EXPECT_TRUE(std::count(areas.begin(), areas.end(), widthMeter.GetRECT()) == 1);
  EXPECT_TRUE(std::count(areas.begin(), areas.end(), correlationMeter.GetRECT()) == 1);
  // A scribble between the meters survives the redraw: that area is not drawn.
  ui.FillRect(COLOR_BLUE, IRECT(100, 150, 110, 160));
  ui.DrawIfDirty();
  const IColor between = ui.GetFramePixel(105, 155);
  EXPECT_EQ(between.B, 255);
  EXPECT_EQ(between.R, 0);
}

}  // namespace
}  // namespace editor_test
