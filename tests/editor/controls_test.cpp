// The editor's knob and slider under the pointer: where a press lands on the slider and what value it gives,
// Alt-clicks and the drags that follow, value entry on a double click, the right button, and hovering.
// Test thread only.
#include <cmath>

#include "EditorFixture.h"

namespace editor_test {
namespace {

using namespace iplug::igraphics;
using spanwright::kFrequency;
using spanwright::kGainTrim;
using spanwright::kSpeed;
using spanwright::kWidth;

const IMouseMod kLeft(true);
const IMouseMod kAltLeft(true, false, false, false, true);

using SliderPressTest = EditorFixture;

// Width runs 0..200 %: the press snaps over the track shortened by half the 18-unit handle at each end.
TEST_F(SliderPressTest, PressSnapsTheHandleCentreToThePointer) {
  Open();
  const struct {
    float x, y;
    double widthPercent;
  } presses[] = {
      {335.5f, 70, 0},    {326.5f, 60, 0},    {330, 90, 0},         // at and before the start of the range
      {447.5f, 70, 100},  {559.5f, 70, 200},  {447.5f, 57.5f, 100},  // middle, end, top edge
      {565, 70, 200},     {568.4f, 70, 200},                          // past the end
      {447.5f, 91.4f, 100}, {568.8f, 60, 200},                        // last rows and the extra half unit
  };
  for (const auto& p : presses) {
    SetParamFromHost(kWidth, 37);  // somewhere else first
    Click(p.x, p.y);
    EXPECT_DOUBLE_EQ(Param(kWidth), p.widthPercent) << "press at (" << p.x << ", " << p.y << ")";
  }

  Click(400, 70);
  EXPECT_NEAR(Slider().GetValue(), (400 - 335.5) / 224, 0.0005 + 1e-9);
  const IRECT handle = Slider().GetHandleBounds();
  EXPECT_NEAR(handle.MW(), 400, 0.0005 * 224 + 1e-3) << "the handle's centre lies under the pointer";
}

TEST_F(SliderPressTest, PressesOutsideThePointerAreaDoNotReachTheSlider) {
  Open();
  SetParamFromHost(kWidth, 37);
  const struct {
    float x, y;
  } misses[] = {{400, 100}, {400, 91.5f}, {447.5f, 117}, {568.7f, 95}, {569, 60}, {570, 70}, {326.4f, 70}};
  for (const auto& m : misses) {
    Click(m.x, m.y);
    EXPECT_DOUBLE_EQ(Param(kWidth), 37) << "press at (" << m.x << ", " << m.y << ")";
  }
}

TEST_F(SliderPressTest, DragAfterAPressFollowsThePointerOneToOne) {
  IGraphics& ui = Open();
  Press(447.5f, 70);
  EXPECT_FALSE(ui.MouseCursorIsHidden()) << "the slider keeps the pointer visible";
  DragBy(447.5f, 70, 22.4f, 0);
  EXPECT_NEAR(Param(kWidth), 120, 1e-6);
  DragBy(470, 70, 2.24f, 0, IMouseMod(true, false, true));  // Shift: ten times finer
  EXPECT_NEAR(Slider().GetValue(), 0.601, 1e-6);
  Release(472, 70);
}

using AltClickTest = EditorFixture;

// The knob takes its drag value before the reset: the drag moves on from the value before the click.
TEST_F(AltClickTest, KnobDragContinuesFromTheValueBeforeTheClick) {
  IGraphics& ui = Open();
  SetParamFromHost(kSpeed, 0.8);
  Press(345, 177.5f, kAltLeft);
  EXPECT_DOUBLE_EQ(Param(kSpeed), 0.5) << "back to the default";
  EXPECT_FALSE(ui.MouseCursorIsHidden()) << "the knob keeps the pointer visible";
  DragBy(345, 177.5f, 0, -24);  // 24 units up: 24 / 60 / 4 of the range
  EXPECT_NEAR(Param(kSpeed), 0.9, 1e-9);
  Release(345, 153.5f);
}

// The slider takes its drag value after the reset: the drag moves on from the default.
TEST_F(AltClickTest, SliderDragContinuesFromTheDefault) {
  Open();
  SetParamFromHost(kWidth, 160);
  Press(400, 70, kAltLeft);
  EXPECT_DOUBLE_EQ(Param(kWidth), 100) << "back to the default, not snapped to the pointer";
  DragBy(400, 70, 22.4f, 0);
  EXPECT_NEAR(Param(kWidth), 120, 1e-6);
  Release(422.4f, 70);
}

TEST_F(AltClickTest, PlainPressOnAKnobKeepsItsValue) {
  Open();
  SetParamFromHost(kGainTrim, 2.5);
  Press(551, 177.5f);
  EXPECT_DOUBLE_EQ(Param(kGainTrim), 2.5);
  DragBy(551, 177.5f, 0, 24);  // down lowers: a tenth of the 10 dB range
  EXPECT_NEAR(Param(kGainTrim), 1.5, 1e-9);
  Release(551, 201.5f);
}

TEST_F(AltClickTest, RightButtonNeverReachesTheControls) {
  Open();
  SetParamFromHost(kWidth, 37);
  SetParamFromHost(kSpeed, 0.8);
  Click(400, 70, IMouseMod(false, true));
  Click(345, 177.5f, IMouseMod(false, true, false, false, true));
  EXPECT_DOUBLE_EQ(Param(kWidth), 37);
  EXPECT_DOUBLE_EQ(Param(kSpeed), 0.8);
  EXPECT_FALSE(UI().TextEntryIsOpen());
}

using ValueEntryTest = EditorFixture;

// This build stands for the VST3 deliverable: the entry field's text has the value text's size.
TEST_F(ValueEntryTest, DoubleClickOpensEntryAtTheValueTextSize) {
  IGraphics& ui = Open();
  const struct {
    ControlIndex idx;
    float x, y;
    IRECT entry;  // 40 x 16 centred on the control's bounds
    const char* text;
  } rows[] = {
      {kSpeedKnobIdx, 345, 177.5f, {325, 169.5f, 365, 185.5f}, "0.50"},
      {kFrequencyKnobIdx, 448, 160, {428, 169.5f, 468, 185.5f}, "90"},
      {kWidthSliderIdx, 447.5f, 70, {427.5f, 79.5f, 467.5f, 95.5f}, "100"},
  };
  for (const auto& row : rows) {
    ASSERT_TRUE(ui.OnMouseDblClick(row.x, row.y, kLeft));
    ASSERT_TRUE(ui.TextEntryIsOpen());
    EXPECT_EQ(ui.GetTextEntryControl(), &Control(row.idx));
    EXPECT_FLOAT_EQ(ui.GetTextEntryStyle().mSize, 17.f);
    EXPECT_EQ(ui.GetTextEntryStyle().mFGColor, COLOR_RED);
    EXPECT_STREQ(ui.GetTextEntryStyle().mFont, "Poppins-Medium");
    EXPECT_FLOAT_EQ(Control(row.idx).GetText().mSize, 17.f);
    EXPECT_EQ(ui.GetTextEntryRect(), row.entry);
    EXPECT_EQ(ui.GetTextEntryString(), row.text);
    ui.CancelTextEntry();
  }
}

TEST_F(ValueEntryTest, ConfirmedEntrySetsTheParameterWithinItsRange) {
  IGraphics& ui = Open();
  ui.OnMouseDblClick(345, 177.5f, kLeft);
  for (int k = 0; k < 4; ++k) ui.OnTextEntryKey(IGraphics::kKeyBackspace);
  for (char c : std::string("0.7")) ui.OnTextEntryChar(c);
  ui.OnTextEntryKey(IGraphics::kKeyReturn);
  EXPECT_FALSE(ui.TextEntryIsOpen());
  EXPECT_NEAR(Param(kSpeed), 0.7, 1e-12);

  ui.OnMouseDblClick(448, 177.5f, kLeft);
  for (int k = 0; k < 4; ++k) ui.OnTextEntryKey(IGraphics::kKeyBackspace);
  for (char c : std::string("1000")) ui.OnTextEntryChar(c);
  ui.OnTextEntryKey(IGraphics::kKeyReturn);
  EXPECT_DOUBLE_EQ(Param(kFrequency), 300) << "limited to the range";
}

using HoverTest = EditorFixture;

TEST_F(HoverTest, HoveringAndLeavingTheKnobsAndTheSliderRedrawsNothing) {
  IGraphics& ui = Open();
  ui.DrawIfDirty();
  IRECT dirty;
  ASSERT_FALSE(ui.IsDirty(dirty));
  const struct {
    float x, y;
  } path[] = {{345, 177.5f}, {448, 177.5f}, {551, 177.5f}, {447.5f, 70}, {100, 20}, {345, 177.5f}, {10, 280}};
  for (const auto& p : path) {
    ui.OnMouseOver(p.x, p.y, IMouseMod());
    EXPECT_FALSE(ui.IsDirty(dirty)) << "hover at (" << p.x << ", " << p.y << ")";
  }
  ui.OnMouseOver(448, 177.5f, IMouseMod());
  ui.OnMouseOut();
  EXPECT_FALSE(ui.IsDirty(dirty)) << "leaving the editor";
}

}  // namespace
}  // namespace editor_test
