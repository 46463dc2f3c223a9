// Stock control behaviour: frame choice, switch stepping, knob and slider drag/wheel arithmetic, values from
// the plug-in, defaults, snapping and the value-entry field.
#include <gtest/gtest.h>

#include "Fixture.h"

using namespace fixture;

namespace {

// An open headless editor on the fixture plug-in with the given layout.
struct Editor {
  // The layout is stored before OpenWindow because opening is what runs it, so each test's lambda
  // sees the new context and can keep pointers to the controls it attaches.
  explicit Editor(std::function<void(IGraphics*)> layout) {
    plug.layout = std::move(layout);
    plug.OpenWindow(nullptr);
  }
  // Closing here ends the editor while the plug-in member is still alive, so each test leaves no
  // open context behind.
  ~Editor() { plug.CloseWindow(); }
  // Dereferences the UI without a check, so this may only be called between a successful
  // OpenWindow and the destructor.
  IGraphicsHeadless& G() { return *plug.UI(); }
  Plug plug;
};

// A bitmap of the given size in editor units (stored at scale 2), without a file behind it.
IBitmap MakeBitmap(int unitW, int unitH, int frames, std::vector<std::unique_ptr<APIBitmap>>& keep) {
  // Pixels are stored at scale 2, so the bitmap is twice as wide and high as its size in units and
  // holds unitW * unitH * 4 pixels: 60 x 6060 units gives 120 x 12120 pixels, and with 101 frames
  // each frame is 60 x 60 units.
  keep.emplace_back(new APIBitmap(unitW * 2, unitH * 2, std::vector<uint32_t>(static_cast<size_t>(unitW) * unitH * 4, 0xFF000000u), 2));
  // The IBitmap only points at the APIBitmap, which `keep` owns, so `keep` must outlive every
  // control that draws it.
  return IBitmap(keep.back().get(), frames, false, "");
}

}  // namespace

TEST(BitmapBase, FrameForValue) {
  struct Case {
    int n;
    double value;
    int frame;
  };
  const Case table[] = {
      {101, 0.0, 1},  {101, 0.25, 26}, {101, 0.5, 51}, {101, 1.0, 101}, {101, 1.2, 101}, {101, -0.2, 1},
      {81, 0.0, 1},   {81, 0.5, 41},   {81, 1.0, 81},  {2, 0.0, 1},     {2, 0.49, 1},    {2, 0.5, 2},
      {2, 1.0, 2},    {1, 0.7, 1},     {101, 0.004, 1}, {101, 0.005, 2},
  };
  for (const Case& c : table)
    EXPECT_EQ(IBitmapBase::FrameForValue(c.value, c.n), c.frame) << "N " << c.n << " value " << c.value;
}

// Each click steps a switch by 1 / (frames - 1) and wraps back to 0 past the last frame.
TEST(SwitchControl, StepsByOneFrameAndWrapsPastTheLast) {
  std::vector<std::unique_ptr<APIBitmap>> keep;
  const IBitmap twoFrames = MakeBitmap(25, 50, 2, keep);
  const IBitmap threeFrames = MakeBitmap(20, 60, 3, keep);
  IBSwitchControl* mode = nullptr;
  IBSwitchControl* three = nullptr;
  Editor e([&](IGraphics* g) {
    mode = static_cast<IBSwitchControl*>(g->AttachControl(new IBSwitchControl(332.f, 216.f, twoFrames, kMode)));
    three = static_cast<IBSwitchControl*>(g->AttachControl(new IBSwitchControl(10.f, 10.f, threeFrames)));
  });
  // A 25 x 50 bitmap with two frames gives 25 x 25 bounds at the given corner.
  EXPECT_EQ(mode->GetRECT(), IRECT(332.f, 216.f, 357.f, 241.f));
  const IMouseMod left(true);
  // Cleared so that only the click below can satisfy the checks on the last change.
  e.plug.changes.clear();
  e.G().OnMouseDown(340.f, 220.f, left);
  e.G().OnMouseUp(340.f, 220.f, left);
  EXPECT_EQ(mode->GetValue(), 1.0);
  EXPECT_EQ(e.plug.GetParam(kMode)->Int(), 1);
  ASSERT_FALSE(e.plug.changes.empty());
  EXPECT_EQ(e.plug.changes.back().paramIdx, kMode);
  EXPECT_EQ(e.plug.changes.back().source, kUI);
  e.G().OnMouseDown(340.f, 220.f, left);
  e.G().OnMouseUp(340.f, 220.f, left);
  EXPECT_EQ(mode->GetValue(), 0.0);
  EXPECT_EQ(e.plug.GetParam(kMode)->Int(), 0);

  // Three frames step by 0.5, so four clicks from 0 give 0.5, 1, then wrap to 0 and reach 0.5
  // again; this switch has no parameter, so its value lives only in the control.
  const double expected[] = {0.5, 1.0, 0.0, 0.5};
  for (double v : expected) {
    e.G().OnMouseDown(15.f, 15.f, left);
    e.G().OnMouseUp(15.f, 15.f, left);
    EXPECT_DOUBLE_EQ(three->GetValue(), v);
  }
}

// A 60-unit frame at gearing 4 needs 240 units of vertical travel to cover the whole range.
TEST(KnobControl, DragWheelAndRelease) {
  std::vector<std::unique_ptr<APIBitmap>> keep;
  const IBitmap knob = MakeBitmap(60, 6060, 101, keep);
  IBKnobControl* k = nullptr;
  Editor e([&](IGraphics* g) {
    k = static_cast<IBKnobControl*>(g->AttachControl(new IBKnobControl(IRECT(315.f, 147.5f, 375.f, 207.5f), knob, kAmount)));
  });
  // One frame centred in the given bounds.
  EXPECT_EQ(k->GetRECT(), IRECT(315.f, 147.5f, 375.f, 207.5f));
  EXPECT_EQ(k->GetTargetRECT(), IRECT(315.f, 147.5f, 375.f, 207.5f));
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.5);  // Amount's default 50 % arrived with the opening

  const IMouseMod left(true), shift(true, false, true), ctrl(true, false, false, true);
  e.G().OnMouseDown(345.f, 177.f, left);
  EXPECT_TRUE(k->GetMouseDown());
  EXPECT_TRUE(e.G().MouseCursorIsHidden());
  // Up by 24 units of a 60-unit drag height at gearing 4: +0.1.
  e.G().OnMouseDrag(345.f, 153.f, 0.f, -24.f, left);
  // 0.5 + 24 / (60 * 4) = 0.6.
  EXPECT_NEAR(k->GetValue(), 0.6, 1e-12);
  // Fine: gearing 40.
  e.G().OnMouseDrag(345.f, 129.f, 0.f, -24.f, shift);
  // Shift gives gearing 40: 0.6 + 24 / 2400 = 0.61; Ctrl below does the same in the other
  // direction, back to 0.6.
  EXPECT_NEAR(k->GetDragValue(), 0.61, 1e-12);
  e.G().OnMouseDrag(345.f, 153.f, 0.f, 24.f, ctrl);
  EXPECT_NEAR(k->GetDragValue(), 0.6, 1e-12);
  // 240 units cover the whole range; the value stops at 1.
  e.G().OnMouseDrag(345.f, -200.f, 0.f, -400.f, left);
  // 400 units would add 1.67, but the value is held at 1 and later drags start from there instead
  // of from the unheld sum.
  EXPECT_DOUBLE_EQ(k->GetValue(), 1.0);
  e.G().OnMouseDrag(345.f, 0.f, 0.f, 60.f, left);
  // 1 - 60 / 240 = 0.75.
  EXPECT_NEAR(k->GetValue(), 0.75, 1e-12);
  e.G().OnMouseUp(345.f, 0.f, left);
  EXPECT_FALSE(k->GetMouseDown());
  EXPECT_FALSE(e.G().MouseCursorIsHidden());
  EXPECT_TRUE(k->IsDirty());
  // The plug-in got the value, stepped to its whole percent.
  EXPECT_DOUBLE_EQ(e.plug.GetParam(kAmount)->Value(), 75.0);

  // One wheel step adds 0.01; with Shift or Ctrl a step is 0.001, so -2 gives 0.76 - 0.002 = 0.758
  // and +1 gives 0.759, while a step of 100 is held at 1.
  e.G().OnMouseWheel(345.f, 177.f, IMouseMod(), 1.f);
  EXPECT_NEAR(k->GetValue(), 0.76, 1e-12);
  e.G().OnMouseWheel(345.f, 177.f, IMouseMod(false, false, true), -2.f);
  EXPECT_NEAR(k->GetValue(), 0.758, 1e-12);
  e.G().OnMouseWheel(345.f, 177.f, IMouseMod(false, false, false, true), 1.f);
  EXPECT_NEAR(k->GetValue(), 0.759, 1e-12);
  e.G().OnMouseWheel(345.f, 177.f, IMouseMod(), 100.f);
  EXPECT_DOUBLE_EQ(k->GetValue(), 1.0);
}

// One drag must reach the host as a single begin, one value and a single end; the gesture list
// records the begin as kGain + 1000 and the end as its negation.
TEST(KnobControl, HostGestureBracketsAnEdit) {
  std::vector<std::unique_ptr<APIBitmap>> keep;
  const IBitmap knob = MakeBitmap(60, 6060, 101, keep);
  Editor e([&](IGraphics* g) { g->AttachControl(new IBKnobControl(0.f, 0.f, knob, kGain)); });
  e.plug.gestures.clear();
  e.plug.hostValues.clear();
  e.G().OnMouseDown(30.f, 30.f, IMouseMod(true));
  e.G().OnMouseDrag(30.f, 6.f, 0.f, -24.f, IMouseMod(true));
  e.G().OnMouseUp(30.f, 6.f, IMouseMod(true));
  ASSERT_EQ(e.plug.gestures.size(), 2u);
  EXPECT_EQ(e.plug.gestures[0], kGain + 1000);
  EXPECT_EQ(e.plug.gestures[1], -(kGain + 1000));
  ASSERT_EQ(e.plug.hostValues.size(), 1u);
  EXPECT_EQ(e.plug.hostValues[0].first, kGain);
  // 0.5 + 24 / 240 = 0.6, which on the -12 to +12 dB gain range is -12 + 24 * 0.6 = 2.4 dB.
  EXPECT_NEAR(e.plug.hostValues[0].second, 0.6, 1e-9);
  EXPECT_NEAR(e.plug.GetParam(kGain)->Value(), 2.4, 1e-9);
}

namespace {
// A slider whose bounds are moved onto the track bitmap after construction, as an editor may do.
class TrackBoundsSlider : public IBSliderControl {
 public:
  // The base class builds bounds from the handle and length; this override then replaces them with
  // the track frame's size.
  TrackBoundsSlider(float x, float y, float len, const IBitmap& handle, const IBitmap& track, int param)
      : IBSliderControl(x, y, len, handle, track, param, EDirection::Horizontal, 1.0) {
    SetRECT(IRECT(x, y, x + track.FW(), y + track.FH()));
  }
};
}  // namespace

// The plain slider keeps its constructed bounds: 326.5 + 242.5 = 569 wide, and 34 high from the
// 68-pixel handle at scale 2.
TEST(SliderControl, GeometrySnapRelativeDragTouchAndWheel) {
  std::vector<std::unique_ptr<APIBitmap>> keep;
  keep.emplace_back(new APIBitmap(37, 68, std::vector<uint32_t>(37 * 68, 0xFFFFFFFFu), 2));
  const IBitmap handle(keep.back().get(), 1, false, "");
  keep.emplace_back(new APIBitmap(485, 120, std::vector<uint32_t>(485 * 120, 0u), 2));
  const IBitmap track(keep.back().get(), 1, false, "");
  IBSliderControl* plain = nullptr;
  TrackBoundsSlider* s = nullptr;
  Editor e([&](IGraphics* g) {
    plain = new IBSliderControl(326.5f, 57.5f, 242.5f, handle, track, kAmount, EDirection::Horizontal, 1.0);
    EXPECT_EQ(plain->GetRECT(), IRECT(326.5f, 57.5f, 569.f, 91.5f));
    // Track bounds stay empty until the control is attached, so geometry is only checked after the
    // layout has run.
    EXPECT_TRUE(plain->GetTrackBounds().Empty());  // set on attachment
    g->AttachControl(plain);
    s = static_cast<TrackBoundsSlider*>(g->AttachControl(new TrackBoundsSlider(326.5f, 157.5f, 242.5f, handle, track, kGain)));
  });
  // The track bitmap's frame centred in the bounds.
  EXPECT_EQ(plain->GetTrackBounds(), IRECT(326.75f, 44.5f, 568.75f, 104.5f));
  EXPECT_EQ(plain->GetHandleSize(), 18.f);
  EXPECT_EQ(s->GetTrackBounds(), IRECT(326.5f, 157.5f, 568.5f, 217.5f));
  EXPECT_EQ(s->GetTargetRECT(), IRECT(326.5f, 157.5f, 569.f, 191.5f));
  // The handle travels 242 - 18 = 224 units, so at 0.5 its left edge is 326.5 + 112 = 438.5 and at
  // 1.0 it is 326.5 + 224 = 550.5.
  EXPECT_EQ(s->GetHandleBounds(0.5), IRECT(438.5f, 157.5f, 456.5f, 191.5f));
  EXPECT_EQ(s->GetHandleBounds(1.0), IRECT(550.5f, 157.5f, 568.5f, 191.5f));

  // A press snaps over the whole track, to 0.001.
  const IMouseMod left(true);
  // (447.75 - 326.75) / 242 = 121 / 242 = 0.5 exactly.
  e.G().OnMouseDown(447.75f, 70.f, left);
  EXPECT_DOUBLE_EQ(plain->GetValue(), 0.5);
  EXPECT_TRUE(e.G().MouseCursorIsHidden());
  e.G().OnMouseUp(447.75f, 70.f, left);
  EXPECT_FALSE(e.G().MouseCursorIsHidden());
  e.G().OnMouseDown(400.f, 70.f, left);
  EXPECT_DOUBLE_EQ(plain->GetValue(), 0.303);  // (400 - 326.75) / 242 = 0.30268
  // Relative drag: 22.4 units over a travel of 242 - 18 is 0.1; fine keys ten times less.
  e.G().OnMouseDrag(422.4f, 70.f, 22.4f, 0.f, left);
  // 0.303 + 22.4 / 224 = 0.403, and the Shift drag then adds 0.01 to reach 0.413.
  EXPECT_NEAR(plain->GetDragValue(), 0.403, 1e-6);
  e.G().OnMouseDrag(444.8f, 70.f, 22.4f, 0.f, IMouseMod(true, false, true));
  EXPECT_NEAR(plain->GetDragValue(), 0.413, 1e-6);
  // A travel of -1000 units is held at 0 rather than going negative.
  e.G().OnMouseDrag(0.f, 70.f, -1000.f, 0.f, left);
  EXPECT_DOUBLE_EQ(plain->GetValue(), 0.0);
  e.G().OnMouseUp(0.f, 70.f, left);
  EXPECT_FALSE(plain->GetMouseDown());

  // A touch drags absolutely.
  const IMouseMod touch(true, false, false, false, false, 7);
  // A touch maps the pointer position itself: (508.25 - 326.75) / 242 = 181.5 / 242 = 0.75,
  // whatever the value was before.
  e.G().OnMouseDown(326.75f, 70.f, touch);
  e.G().OnMouseDrag(508.25f, 70.f, 181.5f, 0.f, touch);
  EXPECT_DOUBLE_EQ(plain->GetValue(), 0.75);
  e.G().OnMouseUp(508.25f, 70.f, touch);

  // Two wheel steps add 0.02 (0.75 to 0.77); Shift makes each step 0.001, so -3 gives 0.767.
  e.G().OnMouseWheel(400.f, 70.f, IMouseMod(), 2.f);
  EXPECT_NEAR(plain->GetValue(), 0.77, 1e-12);
  e.G().OnMouseWheel(400.f, 70.f, IMouseMod(false, false, true), -3.f);
  EXPECT_NEAR(plain->GetValue(), 0.767, 1e-12);
}

TEST(Control, ValueFromDelegateSkipsACapturedControlAndRedrawsOnlyOnChange) {
  std::vector<std::unique_ptr<APIBitmap>> keep;
  const IBitmap knob = MakeBitmap(60, 6060, 101, keep);
  IBKnobControl* k = nullptr;
  IBitmapControl* meter = nullptr;
  Editor e([&](IGraphics* g) {
    k = static_cast<IBKnobControl*>(g->AttachControl(new IBKnobControl(0.f, 0.f, knob, kGain)));
    // The meter is attached with tag 2, so tag lookup finds it and tag 1 finds nothing.
    meter = static_cast<IBitmapControl*>(g->AttachControl(new IBitmapControl(100.f, 0.f, knob), 2));
  });
  // Drawing first clears the dirty flags, so IsDirty below reflects only the delegate calls.
  e.G().DrawIfDirty();
  EXPECT_EQ(e.G().GetControlWithTag(2), meter);
  EXPECT_EQ(e.G().GetControlWithTag(1), nullptr);
  // 0 equals the current value, so nothing is marked for redraw; 0.25 is a change and is.
  meter->SetValueFromDelegate(0.0);
  EXPECT_FALSE(meter->IsDirty());
  meter->SetValueFromDelegate(0.25);
  EXPECT_TRUE(meter->IsDirty());
  EXPECT_EQ(meter->GetValue(), 0.25);

  // While the knob is held, delegate values are skipped so they cannot fight the user's edit; it
  // keeps 0.5.
  e.G().OnMouseDown(30.f, 30.f, IMouseMod(true));
  e.plug.SendParameterValueFromDelegate(kGain, 0.9, true);
  EXPECT_EQ(k->GetValue(), 0.5);
  e.G().OnMouseUp(30.f, 30.f, IMouseMod(true));
  e.plug.SendParameterValueFromDelegate(kGain, 6.0, false);  // plain values are normalised first
  // 6 dB on the -12 to +12 range normalises to 18 / 24 = 0.75.
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.75);
}

TEST(Control, DefaultsSnappingAndValueIndex) {
  std::vector<std::unique_ptr<APIBitmap>> keep;
  const IBitmap knob = MakeBitmap(60, 6060, 101, keep);
  IBKnobControl* k = nullptr;
  Editor e([&](IGraphics* g) { k = static_cast<IBKnobControl*>(g->AttachControl(new IBKnobControl(0.f, 0.f, knob, kGain))); });
  // A control with one value reports index 0 wherever the pointer is.
  EXPECT_EQ(k->GetValIdxForPos(1.f, 1.f), 0);
  k->SetValue(0.9);
  // Gain's default of 0 dB is 0.5 normalised, and the plug-in's parameter follows.
  k->SetValueToDefault(0);
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.5);
  EXPECT_DOUBLE_EQ(e.plug.GetParam(kGain)->Value(), 0.0);
  // Snapping maps the clamped pointer and rounds to 0.001.
  const IRECT r(10.f, 10.f, 110.f, 60.f);
  // (33.3333 - 10) / 100 = 0.23333, rounded to 0.233; 500 is held at the right edge and gives 1.
  k->SnapToMouse(33.3333f, 0.f, EDirection::Horizontal, r);
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.233);
  k->SnapToMouse(500.f, 0.f, EDirection::Horizontal, r);
  EXPECT_DOUBLE_EQ(k->GetValue(), 1.0);
  // Vertical counts from the bottom: 1 - (22.5 - 10) / 50 = 0.75.
  k->SnapToMouse(0.f, 22.5f, EDirection::Vertical, r);
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.75);
  // With limits 0 and 0.5 the same pointer position is held at the upper limit 0.5, which the
  // parameter reads as 0 dB.
  k->SnapToMouse(0.f, 22.5f, EDirection::Vertical, r, kNoValIdx, 0.0, 0.5);
  EXPECT_DOUBLE_EQ(k->GetValue(), 0.5);
  EXPECT_NEAR(e.plug.GetParam(kGain)->Value(), 0.0, 1e-9);
}

TEST(ValueEntry, FieldGeometryStyleAndParsing) {
  std::vector<std::unique_ptr<APIBitmap>> keep;
  const IBitmap knob = MakeBitmap(60, 6060, 101, keep);
  IBKnobControl* k = nullptr;
  const IText style(17.f, COLOR_RED, "Sans", EAlign::Center, EVAlign::Top);
  Editor e([&](IGraphics* g) {
    k = static_cast<IBKnobControl*>(g->AttachControl(new IBKnobControl(418.f, 147.5f, knob, kGain)));
    k->SetText(style);
  });
  // The parameter is set, then sent to the controls, so the field below opens showing 3.5.
  e.plug.SetParameterValue(kGain, e.plug.GetParam(kGain)->ToNormalized(3.5));
  e.plug.SendParameterValueFromDelegate(kGain, 3.5, false);

  // Every new control starts with prompting disabled.
  k->PromptUserInput(0);
  // Prompting is disabled until DisablePrompt(false), so this call must not open a field.
  EXPECT_FALSE(e.G().TextEntryIsOpen());
  k->DisablePrompt(false);
  k->PromptUserInput(0);
  ASSERT_TRUE(e.G().TextEntryIsOpen());
  // A 40 x 16 field centred on the 60 x 60 bounds at (418, 147.5) starts at 418 + 10 = 428 and
  // 147.5 + 22 = 169.5.
  EXPECT_EQ(e.G().GetTextEntryRect(), IRECT(428.f, 169.5f, 468.f, 185.5f));  // 40 x 16 centred on the bounds
  EXPECT_EQ(e.G().GetTextEntryString(), "3.5");                              // without the label
  // The field keeps a copy of the style taken when it opened.
  IText bigger = style;
  bigger.mSize = 21.25f;
  k->SetText(bigger);
  EXPECT_EQ(e.G().GetTextEntryStyle().mSize, 17.f);
  EXPECT_EQ(e.G().GetTextEntryStyle().mTEBGColor, DEFAULT_TEXTENTRY_BGCOLOR);
  EXPECT_EQ(e.G().GetTextEntryStyle().mTEFGColor, DEFAULT_TEXTENTRY_FGCOLOR);

  // Typed text replaces the selected value; Return confirms.
  e.plug.changes.clear();
  // The first character replaces the whole selected "3.5" rather than being appended to it.
  e.G().OnTextEntryChar('-');
  e.G().OnTextEntryChar('7');
  e.G().OnTextEntryChar('.');
  e.G().OnTextEntryChar('2');
  EXPECT_EQ(e.G().GetTextEntryString(), "-7.2");
  // Backspace drops the "2", and "4" makes "-7.4".
  e.G().OnTextEntryKey(IGraphics::kKeyBackspace);
  e.G().OnTextEntryChar('4');
  e.G().OnTextEntryKey(IGraphics::kKeyReturn);
  EXPECT_FALSE(e.G().TextEntryIsOpen());
  EXPECT_NEAR(e.plug.GetParam(kGain)->Value(), -7.4, 1e-9);
  ASSERT_FALSE(e.plug.changes.empty());
  EXPECT_EQ(e.plug.changes.back().source, kUI);

  // Out of range: limited to the range. Unreadable: nothing changes.
  struct Case {
    const char* text;
    double expected;
  };
  // The rows run in order and each starts from the value the row before left behind: "30" and
  // "-100" are held to ±12, "abc" and "" keep -12, "5.25 dB" reads its leading number, and "nan"
  // keeps 5.25.
  const Case table[] = {{"30", 12.0}, {"-100", -12.0}, {"abc", -12.0}, {"", -12.0}, {"5.25 dB", 5.25}, {"nan", 5.25}};
  for (const Case& c : table) {
    k->PromptUserInput(0);
    // Setting the text this way also closes the field, as the next line checks.
    e.G().SetControlValueAfterTextEdit(c.text);
    EXPECT_FALSE(e.G().TextEntryIsOpen());
    EXPECT_NEAR(e.plug.GetParam(kGain)->Value(), c.expected, 1e-9) << c.text;
  }
  // Escape closes without a change.
  k->PromptUserInput(0);
  // Escape throws away the typed "1", so the value from the last table row stays.
  e.G().OnTextEntryChar('1');
  e.G().OnTextEntryKey(IGraphics::kKeyEscape);
  EXPECT_FALSE(e.G().TextEntryIsOpen());
  EXPECT_NEAR(e.plug.GetParam(kGain)->Value(), 5.25, 1e-9);
}

TEST(SliderControl, VerticalGeometryAndArithmetic) {
  std::vector<std::unique_ptr<APIBitmap>> keep;
  keep.emplace_back(new APIBitmap(40, 20, std::vector<uint32_t>(40 * 20, 0xFFFFFFFFu), 2));
  // 40 x 20 pixels at scale 2 is 20 x 10 units.
  const IBitmap handle(keep.back().get(), 1, false, "");  // 20 x 10 units
  IBSliderControl* s = nullptr;
  Editor e([&](IGraphics* g) {
    s = new IBSliderControl(10.f, 20.f, 110.f, handle, IBitmap(), kAmount, EDirection::Vertical, 1.0);
    g->AttachControl(s);
  });
  // Vertical: as wide as the handle, as long as the track; no track bitmap, so the track is the bounds.
  EXPECT_EQ(s->GetRECT(), IRECT(10.f, 20.f, 30.f, 130.f));
  EXPECT_EQ(s->GetTrackBounds(), IRECT(10.f, 20.f, 30.f, 130.f));
  EXPECT_EQ(s->GetHandleSize(), 10.f);
  // At 1.0 the handle sits at the top of the track and at 0.0 at its bottom, 130 - 10 = 120.
  EXPECT_EQ(s->GetHandleBounds(1.0), IRECT(10.f, 20.f, 30.f, 30.f));
  EXPECT_EQ(s->GetHandleBounds(0.0), IRECT(10.f, 120.f, 30.f, 130.f));
  // A press snaps with the top as 1.
  e.G().OnMouseDown(15.f, 42.f, IMouseMod(true));
  EXPECT_DOUBLE_EQ(s->GetValue(), 0.8);  // 1 - 22 / 110
  // Dragging down lowers the value: dY / (top - bottom).
  e.G().OnMouseDrag(15.f, 53.f, 0.f, 11.f, IMouseMod(true));
  // 0.8 - 11 / 110 = 0.7.
  EXPECT_NEAR(s->GetValue(), 0.7, 1e-9);
  e.G().OnMouseUp(15.f, 53.f, IMouseMod(true));
}

TEST(KnobControl, HorizontalAndSteppedParameters) {
  std::vector<std::unique_ptr<APIBitmap>> keep;
  const IBitmap knob = MakeBitmap(50, 5000, 100, keep);
  IBKnobControl *horizontal = nullptr, *stepped = nullptr;
  Editor e([&](IGraphics* g) {
    // Horizontal at gearing 2 on a 50-unit frame: 10 / (50 * 2) = 0.1, so 0.5 becomes 0.6.
    horizontal = static_cast<IBKnobControl*>(
        g->AttachControl(new IBKnobControl(0.f, 0.f, knob, kGain, EDirection::Horizontal, 2.0)));
    stepped = static_cast<IBKnobControl*>(g->AttachControl(new IBKnobControl(100.f, 0.f, knob, kMode)));
  });
  // Right raises the value: dX / width / gearing.
  e.G().OnMouseDown(25.f, 25.f, IMouseMod(true));
  e.G().OnMouseDrag(35.f, 25.f, 10.f, 0.f, IMouseMod(true));
  EXPECT_NEAR(horizontal->GetValue(), 0.6, 1e-12);
  e.G().OnMouseUp(35.f, 25.f, IMouseMod(true));
  // A list parameter's knob lands on its steps.
  e.G().OnMouseDown(125.f, 25.f, IMouseMod(true));
  // Drag travel adds up in the control, but the shown value stays on a step of the two-entry list,
  // so 0.1 rounds to "Off" and 0.6 rounds to "On".
  e.G().OnMouseDrag(125.f, 5.f, 0.f, -20.f, IMouseMod(true));  // +0.1: stays on "Off"
  EXPECT_DOUBLE_EQ(stepped->GetValue(), 0.0);
  e.G().OnMouseDrag(125.f, -95.f, 0.f, -100.f, IMouseMod(true));  // +0.6 in all: "On"
  EXPECT_DOUBLE_EQ(stepped->GetValue(), 1.0);
  e.G().OnMouseUp(125.f, -95.f, IMouseMod(true));
  EXPECT_EQ(e.plug.GetParam(kMode)->Int(), 1);
}

TEST(ValueEntry, PressOutsideTheFieldConfirmsItPressInsideKeepsIt) {
  std::vector<std::unique_ptr<APIBitmap>> keep;
  const IBitmap knob = MakeBitmap(60, 6060, 101, keep);
  IBKnobControl* k = nullptr;
  Editor e([&](IGraphics* g) { k = static_cast<IBKnobControl*>(g->AttachControl(new IBKnobControl(0.f, 0.f, knob, kGain))); });
  k->DisablePrompt(false);
  k->PromptUserInput(0);
  e.G().OnTextEntryChar('4');
  // (30, 30) lies inside the 40 x 16 field centred on the 60 x 60 knob, so the field stays open.
  e.G().OnMouseDown(30.f, 30.f, IMouseMod(true));  // inside the field
  EXPECT_TRUE(e.G().TextEntryIsOpen());
  e.G().OnMouseUp(30.f, 30.f, IMouseMod(true));
  // A press outside confirms the typed "4" like Return would, giving 4 dB.
  e.G().OnMouseDown(300.f, 200.f, IMouseMod(true));
  EXPECT_FALSE(e.G().TextEntryIsOpen());
  EXPECT_DOUBLE_EQ(e.plug.GetParam(kGain)->Value(), 4.0);
}
