// The hand-off of meter values to the editor on the 20 ms timer, and the greying of the Speed and Frequency
// knobs while their feature is switched off. Test thread only (it plays both host threads in turn).
#include <cmath>
#include <vector>

#include "EditorFixture.h"

namespace editor_test {
namespace {

using namespace iplug::igraphics;
using spanwright::kBassMono;
using spanwright::kBypass;
using spanwright::kCorrelationLimiter;
using spanwright::kFrequency;
using spanwright::kGainTrim;
using spanwright::kSpeed;
using spanwright::kWidth;

// Fixture helpers that either plant what a processed block would leave in the core or run a real
// block, then read each meter back by its control tag.
class MeterTest : public EditorFixture {
 protected:
  // What a processed block leaves behind, without running one.
  void BlockLeft(float minGain, float correlationMeter) {
    plug->Core().mBlockMinGain = minGain;
    plug->Core().mCorrelationMeter = correlationMeter;
    // Setting the fresh flag is what makes the next OnTimer copy the two values into the meters,
    // and the tests expect that tick to clear it again.
    plug->Core().mMetersFresh = true;
  }
  // A real block of a wide stereo signal.
  void ProcessBlock(int frames = 256) {
    // The right channel is the left one shifted by 2 radians, so the two channels differ and the
    // block carries side content for the limiter and meters to act on.
    std::vector<double> l(frames), r(frames), ol(frames), or_(frames);
    for (int i = 0; i < frames; ++i) {
      l[i] = 0.5 * std::sin(0.05 * i);
      r[i] = 0.5 * std::sin(0.05 * i + 2.0);
    }
    double* in[2] = {l.data(), r.data()};
    double* out[2] = {ol.data(), or_.data()};
    plug->ProcessBlock(in, out, frames);
  }
  double WidthMeter() { return UI().GetControlWithTag(spanwright::kCtrlTagWidthMeter)->GetValue(); }
  double CorrelationMeter() { return UI().GetControlWithTag(spanwright::kCtrlTagCorrelationMeter)->GetValue(); }
};

// Unbypassed, the expected reading is width / 200 times the smallest gain, e.g. 150 % with gain
// 0.8 gives 0.75 * 0.8 = 0.6. With bypass on, every row reads 0.5 whatever the width or gain.
TEST_F(MeterTest, WidthMeterShowsTheWidthTheLimiterLeft) {
  Open();
  const struct {
    double widthPercent;
    double bypass;
    float minGain;
    double expected;
  } rows[] = {
      {200, 0, 1.0f, 1.0},  {100, 0, 1.0f, 0.5},  {100, 0, 0.5f, 0.25}, {0, 0, 1.0f, 0.0},
      {150, 0, 0.8f, 0.6},  {200, 1, 0.5f, 0.5},  {0, 1, 1.0f, 0.5},    {37, 1, 0.1f, 0.5},
  };
  for (const auto& row : rows) {
    SetParamFromHost(kWidth, row.widthPercent);
    SetParamFromHost(kBypass, row.bypass);
    // The correlation value passes through unchanged on every row, whatever the width settings.
    BlockLeft(row.minGain, 0.75f);
    plug->OnTimer();
    EXPECT_NEAR(WidthMeter(), row.expected, 1e-6)
        << "Width " << row.widthPercent << " %, bypass " << row.bypass << ", smallest gain " << row.minGain;
    EXPECT_DOUBLE_EQ(CorrelationMeter(), 0.75);
    EXPECT_FALSE(plug->Core().mMetersFresh);
  }
}

// Processing is set up and activated before the first real block. Correlation Limiter at 1 turns
// the limiter off, so the meter reads width / 200 exactly, e.g. 130 % gives 0.65.
TEST_F(MeterTest, LimiterOffShowsWidthOverTwoHundredAfterARealBlock) {
  plug->SetupProcessing(48000, 512);
  plug->OnActivate(true);
  Open();
  SetParamFromHost(kCorrelationLimiter, 1);
  for (double width : {50.0, 130.0, 200.0}) {
    SetParamFromHost(kWidth, width);
    ProcessBlock();
    plug->OnTimer();
    EXPECT_NEAR(WidthMeter(), width / 200, 1e-6) << "Width " << width;
    EXPECT_GE(CorrelationMeter(), 0.0);
    EXPECT_LE(CorrelationMeter(), 1.0);
  }
}

TEST_F(MeterTest, NothingChangesWhenNoBlockRanSinceTheLastTick) {
  Open();
  BlockLeft(0.5f, 0.25f);
  plug->OnTimer();
  // Drawing here clears the dirty state, so the IsDirty checks below see only what the later ticks
  // did.
  UI().DrawIfDirty();
  plug->Core().mBlockMinGain = 1.f;
  plug->Core().mCorrelationMeter = 0.9f;
  // No block has set the fresh flag since the last tick, so the new core values must not reach the
  // meters.
  plug->OnTimer();
  EXPECT_DOUBLE_EQ(WidthMeter(), 0.25);
  EXPECT_DOUBLE_EQ(CorrelationMeter(), 0.25);
  IRECT dirty;
  EXPECT_FALSE(UI().IsDirty(dirty));

  // A block with the same values: the meters are not redrawn.
  BlockLeft(0.5f, 0.25f);
  // The flag is fresh again but the values match what is shown, so the tick leaves nothing dirty.
  plug->OnTimer();
  EXPECT_FALSE(UI().IsDirty(dirty));
}

TEST_F(MeterTest, ValuesReachANewlyOpenedEditorAtItsFirstTick) {
  BlockLeft(0.5f, 0.8f);
  // With no editor open, the tick leaves the flag set so the values survive until an editor
  // exists.
  plug->OnTimer();  // no editor: the values wait
  EXPECT_TRUE(plug->Core().mMetersFresh);
  Open();
  EXPECT_DOUBLE_EQ(WidthMeter(), 0.0) << "before the first tick the meters show frame 1";
  EXPECT_DOUBLE_EQ(CorrelationMeter(), 0.0);
  plug->OnTimer();
  EXPECT_DOUBLE_EQ(WidthMeter(), 0.25);
  EXPECT_NEAR(CorrelationMeter(), 0.8, 1e-7);
  EXPECT_FALSE(plug->Core().mMetersFresh);
}

// When a tag finds no control, only that meter is skipped: the other meter still updates and the
// flag is still cleared.
TEST_F(MeterTest, AMissingTagSkipsOnlyThatMeter) {
  Open();
  UI().GetControl(kWidthMeterIdx)->SetTag(iplug::kNoTag);
  BlockLeft(0.5f, 0.8f);
  plug->OnTimer();
  EXPECT_DOUBLE_EQ(UI().GetControl(kWidthMeterIdx)->GetValue(), 0.0);
  EXPECT_NEAR(CorrelationMeter(), 0.8, 1e-7);
  EXPECT_FALSE(plug->Core().mMetersFresh);

  UI().GetControl(kWidthMeterIdx)->SetTag(spanwright::kCtrlTagWidthMeter);
  UI().GetControl(kCorrelationMeterIdx)->SetTag(iplug::kNoTag);
  BlockLeft(0.5f, 0.1f);
  plug->OnTimer();
  EXPECT_DOUBLE_EQ(WidthMeter(), 0.25);
  // The untagged correlation meter keeps the 0.8 from the earlier tick, not the new 0.1.
  EXPECT_NEAR(UI().GetControl(kCorrelationMeterIdx)->GetValue(), 0.8, 1e-7);
}

// While the pointer holds the width meter, the tick leaves it at 0 but still moves the correlation
// meter.
TEST_F(MeterTest, AMeterHeldByThePointerIsNotMoved) {
  Open();
  Press(100, 80);  // the width meter takes the press
  BlockLeft(0.5f, 0.8f);
  plug->OnTimer();
  EXPECT_DOUBLE_EQ(WidthMeter(), 0.0);
  EXPECT_NEAR(CorrelationMeter(), 0.8, 1e-7);
  Release(100, 80);
}

class GreyingTest : public EditorFixture {
 protected:
  // Greyed and Normal compare the blend weight exactly, at 0.25 or 1, and each also checks the
  // disabled flag. A control with any other weight passes neither.
  bool Greyed(int idx) {
    IControl& c = Control(idx);
    return c.IsDisabled() && c.GetBlend().mWeight == 0.25f;
  }
  bool Normal(int idx) {
    IControl& c = Control(idx);
    return !c.IsDisabled() && c.GetBlend().mWeight == 1.f;
  }
};

// Each switch greys only its own knob: the limiter button greys Speed, the bass-mono button greys
// Frequency, and clicking again restores the knob.
TEST_F(GreyingTest, SwitchesGreyTheirKnobsBothWays) {
  Open();
  Click(344, 228);  // limiter button: Correlation Limiter 1, the limiter off
  ASSERT_DOUBLE_EQ(Param(kCorrelationLimiter), 1);
  EXPECT_TRUE(Greyed(kSpeedKnobIdx));
  EXPECT_TRUE(Normal(kFrequencyKnobIdx));
  Click(448, 228);  // bass-mono button: BassMono 1, bass mono off
  ASSERT_DOUBLE_EQ(Param(kBassMono), 1);
  EXPECT_TRUE(Greyed(kFrequencyKnobIdx));
  for (int idx : {kWidthSliderIdx, kTrimKnobIdx, kLimiterButtonIdx, kBassMonoButtonIdx, kBypassButtonIdx,
                  kCorrelationMeterIdx, kWidthMeterIdx})
    EXPECT_TRUE(Normal(idx)) << "control " << idx;

  Click(344, 228);
  EXPECT_TRUE(Normal(kSpeedKnobIdx));
  EXPECT_TRUE(Greyed(kFrequencyKnobIdx));
  Click(448, 228);
  EXPECT_TRUE(Normal(kFrequencyKnobIdx));
}

TEST_F(GreyingTest, AGreyedKnobTakesNoPointerInput) {
  IGraphics& ui = Open();
  Click(344, 228);
  ASSERT_TRUE(Greyed(kSpeedKnobIdx));
  Press(345, 177.5f, IMouseMod(true, false, false, false, true));
  DragBy(345, 177.5f, 0, -60);
  Release(345, 117.5f);
  ui.OnMouseWheel(345, 177.5f, IMouseMod(), 5);
  EXPECT_FALSE(ui.OnMouseDblClick(345, 177.5f, IMouseMod(true)) && ui.TextEntryIsOpen());
  // Neither the drag, the wheel nor the double-click reached the disabled knob, so Speed stays at
  // 0.5.
  EXPECT_DOUBLE_EQ(Param(kSpeed), 0.5);

  Click(344, 228);
  Press(345, 177.5f);
  // Once restored, a 24-unit upward drag from 0.5 moves Speed by 0.1, to 0.6.
  DragBy(345, 177.5f, 0, -24);
  Release(345, 153.5f);
  EXPECT_NEAR(Param(kSpeed), 0.6, 1e-9) << "restored knobs take input again";
}

// Greying comes from the parameter values at the time the editor opens, so it also follows changes
// made while the editor was closed.
TEST_F(GreyingTest, SwitchesAlreadySetGreyFromTheFirstFrame) {
  SetParamFromHost(kBassMono, 1);
  SetParamFromHost(kCorrelationLimiter, 1);
  Open();
  EXPECT_TRUE(Greyed(kFrequencyKnobIdx));
  EXPECT_TRUE(Greyed(kSpeedKnobIdx));
  Close();
  SetParamFromHost(kCorrelationLimiter, 0);
  Open();
  EXPECT_TRUE(Greyed(kFrequencyKnobIdx));
  EXPECT_TRUE(Normal(kSpeedKnobIdx));
}

TEST_F(GreyingTest, OnlyTheTwoSwitchesGreyAnything) {
  Open();
  // The flags change with the parameters, but only the two switches' own hook calls act on them.
  plug->GetParam(kBassMono)->Set(1);
  plug->OnParamChange(kBassMono, iplug::kHost);
  plug->GetParam(kCorrelationLimiter)->Set(1);
  plug->OnParamChange(kCorrelationLimiter, iplug::kHost);
  for (int p : {kWidth, kBypass, kSpeed, kFrequency, kGainTrim}) plug->OnParamChangeUI(p, iplug::kHost);
  EXPECT_TRUE(Normal(kSpeedKnobIdx));
  EXPECT_TRUE(Normal(kFrequencyKnobIdx));
  plug->OnParamChangeUI(kBassMono, iplug::kHost);
  EXPECT_TRUE(Greyed(kFrequencyKnobIdx));
  EXPECT_TRUE(Normal(kSpeedKnobIdx));
}

TEST_F(GreyingTest, NothingHappensBeforeTheFirstLayout) {
  SetParamFromHost(kBassMono, 1);  // no editor: the hook does nothing and nothing breaks
  EXPECT_FALSE(plug->Core().mEditorReady);

  // A context that exists while the layout has not finished is left alone.
  Spanwright2* p = plug.get();
  // The wrapped layout clears mEditorReady after building the controls, so a graphics context
  // exists while the editor counts as not ready. The hook must then leave the knobs alone.
  plug->mLayoutFunc = [p](IGraphics* g) {
    EditorLayout{p}(g);
    p->Core().mEditorReady = false;
  };
  Open();
  EXPECT_TRUE(Normal(kFrequencyKnobIdx));
  plug->OnParamChangeUI(kBassMono, iplug::kHost);
  EXPECT_TRUE(Normal(kFrequencyKnobIdx));
}

}  // namespace
}  // namespace editor_test
