// The editor as the layout leaves it: which controls, in which order, where (drawing and pointer areas), bound
// to which parameter and tag; frame sizes derived from the images' pixel sizes; the context's settings; and
// what survives closing and reopening. Test thread only.
#include <stb_image.h>

#include <string>

#include "EditorFixture.h"
#include "IGraphicsFactory.h"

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

// EXPECT_FLOAT_EQ allows a few units in the last place, so the edges must match the designed
// values up to float rounding, not only approximately.
void ExpectRect(const IRECT& actual, float l, float t, float r, float b, const std::string& what) {
  EXPECT_FLOAT_EQ(actual.L, l) << what;
  EXPECT_FLOAT_EQ(actual.T, t) << what;
  EXPECT_FLOAT_EQ(actual.R, r) << what;
  EXPECT_FLOAT_EQ(actual.B, b) << what;
}

// This chooses which dynamic_cast check a table row gets.
enum class Kind { Bitmap, Slider, Knob, Switch };

struct ControlRow {
  ControlIndex idx;
  const char* what;
  Kind kind;
  // This is the drawing rectangle; target below is the pointer area, which differs only for the
  // slider, whose area ends at 91.5 above its value text and reaches half a unit past its right
  // edge.
  IRECT bounds;
  IRECT target;
  // -1 marks the meters, which carry no parameter; tag is -1 for controls that are found by their
  // parameter instead.
  int paramIdx;
  int tag;
  // This must equal the bitmap's N(), the number of frames the editor cuts the image into.
  int frames;
};

// The control table of the editor, in attachment order.
const ControlRow kControlTable[] = {
    {kCorrelationMeterIdx, "correlation meter", Kind::Bitmap,
     {35.5f, 200, 264.5f, 209}, {35.5f, 200, 264.5f, 209}, -1, 2, 101},
    {kWidthMeterIdx, "width meter", Kind::Bitmap, {31, 47, 271, 128}, {31, 47, 271, 128}, -1, 0, 81},
    {kWidthSliderIdx, "Width slider", Kind::Slider,
     {326.5f, 57.5f, 568.5f, 117.5f}, {326.5f, 57.5f, 569, 91.5f}, kWidth, -1, 1},
    {kSpeedKnobIdx, "Speed knob", Kind::Knob,
     {315, 147.5f, 375, 207.5f}, {315, 147.5f, 375, 207.5f}, kSpeed, -1, 101},
    {kFrequencyKnobIdx, "Frequency knob", Kind::Knob,
     {418, 147.5f, 478, 207.5f}, {418, 147.5f, 478, 207.5f}, kFrequency, -1, 101},
    {kTrimKnobIdx, "GainTrim knob", Kind::Knob,
     {521, 147.5f, 581, 207.5f}, {521, 147.5f, 581, 207.5f}, kGainTrim, -1, 101},
    {kLimiterButtonIdx, "limiter button", Kind::Switch,
     {332, 216, 357, 241}, {332, 216, 357, 241}, kCorrelationLimiter, -1, 2},
    {kBassMonoButtonIdx, "bass-mono button", Kind::Switch,
     {436, 216, 461, 241}, {436, 216, 461, 241}, kBassMono, -1, 2},
    {kBypassButtonIdx, "bypass button", Kind::Switch, {540, 216, 565, 241}, {540, 216, 565, 241}, kBypass, -1, 2},
};

using LayoutTest = EditorFixture;

TEST_F(LayoutTest, ControlsInAttachmentOrderWithTheirRectanglesBindingsAndTags) {
  IGraphics& ui = Open();
  ASSERT_EQ(ui.NControls(), kNumLayoutControls);

  // The background is not in the table and is checked on its own: full size, with no parameter and
  // no tag.
  IControl& background = Control(kBackgroundIdx);
  EXPECT_EQ(ui.GetBackgroundControl(), &background);
  EXPECT_NE(dynamic_cast<IBitmapControl*>(&background), nullptr);
  ExpectRect(background.GetRECT(), 0, 0, 600, 290, "background");
  EXPECT_EQ(background.GetParamIdx(), iplug::kNoParameter);
  EXPECT_EQ(background.GetTag(), iplug::kNoTag);

  for (const ControlRow& row : kControlTable) {
    IControl& c = Control(row.idx);
    switch (row.kind) {
      // IBSwitchControl derives from IBitmapControl in iPlug2, so the meters must also fail the
      // switch cast to be told apart from the buttons.
      case Kind::Bitmap:
        EXPECT_NE(dynamic_cast<IBitmapControl*>(&c), nullptr) << row.what;
        EXPECT_EQ(dynamic_cast<IBSwitchControl*>(&c), nullptr) << row.what;
        break;
      case Kind::Slider: EXPECT_NE(dynamic_cast<ISliderControl*>(&c), nullptr) << row.what; break;
      case Kind::Knob: EXPECT_NE(dynamic_cast<IKnobControl*>(&c), nullptr) << row.what; break;
      case Kind::Switch: EXPECT_NE(dynamic_cast<IBSwitchControl*>(&c), nullptr) << row.what; break;
    }
    ExpectRect(c.GetRECT(), row.bounds.L, row.bounds.T, row.bounds.R, row.bounds.B, std::string(row.what) + " bounds");
    ExpectRect(c.GetTargetRECT(), row.target.L, row.target.T, row.target.R, row.target.B,
               std::string(row.what) + " pointer area");
    EXPECT_EQ(c.GetParamIdx(), row.paramIdx) << row.what;
    EXPECT_EQ(c.NVals(), 1) << row.what;
    EXPECT_EQ(c.GetTag(), row.tag) << row.what;
    EXPECT_STREQ(c.GetGroup(), "") << row.what;
    // The cast to a reference throws if the control has no bitmap base, so every control in the
    // table must be bitmap-based.
    EXPECT_EQ(dynamic_cast<IBitmapBase&>(c).GetBitmap().N(), row.frames) << row.what;
  }

  // Every parameter is bound to exactly one control.
  for (int p = 0; p < spanwright::kNumParams; ++p) {
    int bound = 0;
    // LinkedToParam gives an index of 0 or more only when the control is bound to p; the
    // background and the meters add nothing.
    for (int i = 0; i < ui.NControls(); ++i) bound += ui.GetControl(i)->LinkedToParam(p) >= 0 ? 1 : 0;
    EXPECT_EQ(bound, 1) << "parameter " << p;
  }

  ICornerResizerControl* resizer = ui.GetCornerResizer();
  ASSERT_NE(resizer, nullptr);
  // The resizer is a 17-unit square in the bottom-right corner at draw scale 1.
  ExpectRect(resizer->GetRECT(), 583, 273, 600, 290, "corner resizer");
  // In Scale mode with layout on resize off, a corner drag changes only the draw scale; the editor
  // keeps its 600 x 290 units and its controls, as the corner-drag test shows.
  EXPECT_EQ(ui.GetResizerMode(), EUIResizerMode::Scale);
  EXPECT_FALSE(ui.GetLayoutOnResize());
}

TEST_F(LayoutTest, KnobValueTextAndFrameRectangles) {
  Open();
  const struct {
    ControlIndex idx;
    float left;
  } knobs[] = {{kSpeedKnobIdx, 315}, {kFrequencyKnobIdx, 418}, {kTrimKnobIdx, 521}};
  for (const auto& k : knobs) {
    IKnobControl& knob = Knob(k.idx);
    const std::string what = "knob at " + std::to_string(k.left);
    ExpectRect(knob.GetKnobRect(), k.left, 147.5f, k.left + 60, 207.5f, what + " frame");
    // The value text starts 42 units below the frame's top (147.5 + 42 = 189.5) and reaches 4
    // units below the frame.
    ExpectRect(knob.GetValueTextRect(), k.left, 189.5f, k.left + 60, 211.5f, what + " value text");
    EXPECT_EQ(knob.GetDirection(), EDirection::Vertical) << what;
    EXPECT_DOUBLE_EQ(knob.GetGearing(), 4.0) << what;
    EXPECT_FALSE(knob.GetPromptDisabled()) << what;
  }
  // Speed and Frequency share the one loaded knob image.
  EXPECT_EQ(Knob(kSpeedKnobIdx).GetBitmap().GetAPIBitmap(), Knob(kFrequencyKnobIdx).GetBitmap().GetAPIBitmap());
  // The trim knob has an image of its own.
  EXPECT_NE(Knob(kSpeedKnobIdx).GetBitmap().GetAPIBitmap(), Knob(kTrimKnobIdx).GetBitmap().GetAPIBitmap());
}

TEST_F(LayoutTest, SliderTrackHandleAndValueTextRectangles) {
  Open();
  ISliderControl& slider = Slider();
  ExpectRect(slider.GetTrackBounds(), 326.5f, 57.5f, 568.5f, 117.5f, "track");
  ExpectRect(slider.GetValueTextRect(), 326.5f, 99.5f, 568.5f, 121.5f, "value text");
  EXPECT_FLOAT_EQ(slider.GetHandleSize(), 18.f);
  EXPECT_EQ(slider.GetDirection(), EDirection::Horizontal);
  EXPECT_DOUBLE_EQ(slider.GetGearing(), 1.0);
  EXPECT_FALSE(slider.GetPromptDisabled());
  for (double v : {0.0, 0.25, 0.5, 1.0}) {
    // The handle travels the 242-unit track less its 18-unit width, 224 units: at v = 0.5 its left
    // edge is 438.5 and its centre 447.5.
    const float left = 326.5f + 224.f * static_cast<float>(v);
    ExpectRect(slider.GetHandleBounds(v), left, 57.5f, left + 18.f, 91.5f, "handle at " + std::to_string(v));
  }
}

// Frame sizes in editor units: the pixel size halved (images are stored at scale 2) and truncated, the height
// then divided by the frame count and truncated.
TEST_F(LayoutTest, FrameSizesFollowTheImagesPixelSizes) {
  Open();
  const struct {
    ControlIndex idx;
    const char* file;
    int frames;
    // Checking these designed sizes as well as the derived ones catches an image whose pixel size
    // changed, even when the halving and the division still match.
    int frameW, frameH;  // the sizes the editor was designed for
    bool track;
  } rows[] = {
      {kBackgroundIdx, "Background@2x.png", 1, 600, 290, false},
      {kCorrelationMeterIdx, "corrMeter@2x.png", 101, 229, 9, false},
      {kWidthMeterIdx, "widthMeter@2x.png", 81, 240, 81, false},
      {kWidthSliderIdx, "widthKnob@2x.png", 1, 18, 34, false},
      {kWidthSliderIdx, "widthKnobBkg@2x.png", 1, 242, 60, true},
      {kSpeedKnobIdx, "Knob@2x.png", 101, 60, 60, false},
      {kTrimKnobIdx, "trimKnob@2x.png", 101, 60, 60, false},
      {kLimiterButtonIdx, "limiterBtn@2x.png", 2, 25, 25, false},
  };
  for (const auto& row : rows) {
    int w = 0, h = 0, channels = 0;
    // stbi_info reads only the file's size and channel count, without decoding the image.
    const std::string path = std::string(SPANWRIGHT_RESOURCE_DIR) + "/" + row.file;
    ASSERT_TRUE(stbi_info(path.c_str(), &w, &h, &channels)) << path;
    const IBitmap& bitmap =
        row.track ? Slider().GetTrackBitmap() : dynamic_cast<IBitmapBase&>(Control(row.idx)).GetBitmap();
    EXPECT_EQ(bitmap.GetScale(), 2) << row.file;
    EXPECT_EQ(bitmap.FW(), (w / 2)) << row.file;
    // Division truncates: 81 frames of 81 units need the halved height to fall between 6561 and
    // 6641 pixels.
    EXPECT_EQ(bitmap.FH(), (h / 2) / row.frames) << row.file;
    EXPECT_EQ(bitmap.FW(), row.frameW) << row.file;
    EXPECT_EQ(bitmap.FH(), row.frameH) << row.file;
  }
}

TEST_F(LayoutTest, ContextSettingsFromTheFactoryAndTheLayout) {
  // Nothing sets the flag before the first open; opening sets it and closing leaves it set.
  EXPECT_FALSE(plug->Core().mEditorReady);
  IGraphics& ui = Open();
  EXPECT_EQ(ui.Width(), 600);
  EXPECT_EQ(ui.Height(), 290);
  EXPECT_EQ(ui.FPS(), 60);
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 1.f);
  // These are the resource settings of this build; the AAX build expects empty strings and a
  // module handle instead.
  EXPECT_STREQ(ui.GetBundleID(), "com.Ombrelune.vst3.Spanwright2");
  EXPECT_STREQ(ui.GetSharedResourcesSubPath(), "Spanwright2");
  EXPECT_EQ(ui.GetWinModuleHandle(), nullptr);
  // These limits clamp the corner drag, as the corner-drag test shows.
  EXPECT_FLOAT_EQ(ui.GetMinScale(), 0.67f);
  EXPECT_FLOAT_EQ(ui.GetMaxScale(), 1.5f);
  EXPECT_TRUE(ui.MouseOverEnabled());
  EXPECT_TRUE(ui.FontIsLoaded("Poppins-Medium"));
  EXPECT_TRUE(plug->Core().mEditorReady);
  Close();
  EXPECT_TRUE(plug->Core().mEditorReady) << "stays set after closing";
}

TEST_F(LayoutTest, FactoryMakesANewContextEachTime) {
  // Neither context is opened; the unique pointers delete them at the end of the test.
  std::unique_ptr<IGraphics> a(plug->CreateGraphics());
  std::unique_ptr<IGraphics> b(plug->CreateGraphics());
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a.get(), b.get());
  EXPECT_EQ(a->GetDelegate(), static_cast<IGEditorDelegate*>(plug.get()));
  EXPECT_EQ(a->NControls(), 0) << "the factory attaches nothing; the layout does";

  // Other arguments give a context of that size, rate and scale with the same resource settings.
  std::unique_ptr<IGraphics> c(MakeGraphics(*plug, 300, 200, 30, 1.5f));
  EXPECT_EQ(c->Width(), 300);
  EXPECT_EQ(c->Height(), 200);
  EXPECT_EQ(c->FPS(), 30);
  EXPECT_FLOAT_EQ(c->GetDrawScale(), 1.5f);
  EXPECT_STREQ(c->GetBundleID(), "com.Ombrelune.vst3.Spanwright2");
  EXPECT_STREQ(c->GetSharedResourcesSubPath(), "Spanwright2");
}

TEST_F(LayoutTest, ReopeningGivesExactlyOneOfEachControlAndTheMetersUnderTheirTags) {
  // The same plug opens three times; each close must remove all the controls, and each open must
  // attach them once.
  for (int opening = 0; opening < 3; ++opening) {
    IGraphics& ui = Open();
    ASSERT_EQ(ui.NControls(), kNumLayoutControls) << "opening " << opening;
    int bitmaps = 0, sliders = 0, knobs = 0, switches = 0;
    for (int i = 0; i < ui.NControls(); ++i) {
      IControl* c = ui.GetControl(i);
      // The switch cast comes first because a switch is also an IBitmapControl; in the other order
      // switches would count as bitmaps, giving 6 and 0.
      if (dynamic_cast<IBSwitchControl*>(c)) ++switches;
      else if (dynamic_cast<IBitmapControl*>(c)) ++bitmaps;
      else if (dynamic_cast<ISliderControl*>(c)) ++sliders;
      else if (dynamic_cast<IKnobControl*>(c)) ++knobs;
    }
    EXPECT_EQ(bitmaps, 3);  // background and the two meters
    EXPECT_EQ(sliders, 1);
    EXPECT_EQ(knobs, 3);
    EXPECT_EQ(switches, 3);
    EXPECT_NE(ui.GetCornerResizer(), nullptr);
    EXPECT_EQ(ui.GetControlWithTag(spanwright::kCtrlTagWidthMeter), ui.GetControl(kWidthMeterIdx));
    EXPECT_EQ(ui.GetControlWithTag(spanwright::kCtrlTagCorrelationMeter), ui.GetControl(kCorrelationMeterIdx));
    // Only tags 0 and 2 are used; tag 1 finds nothing.
    EXPECT_EQ(ui.GetControlWithTag(1), nullptr);
    Close();
    // Closing clears the plug's UI pointer as well.
    EXPECT_EQ(plug->GetUI(), nullptr);
  }
}

TEST_F(LayoutTest, CornerDragScalesWithinLimitsAndReopeningKeepsTheScale) {
  IGraphics& ui = Open();
  Press(590, 280);
  // A drag thousands of units past the corner clamps at the maximum scale.
  DragBy(590, 280, 5000, 5000);
  Release(5590, 5280);
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 1.5f);
  EXPECT_EQ(ui.Width(), 600) << "scaling leaves the editor units alone";
  ExpectRect(Control(kSpeedKnobIdx).GetRECT(), 315, 147.5f, 375, 207.5f, "knob after scaling");
  // The resizer keeps its 17 screen pixels, so at 1.5 its side is 17 / 1.5, about 11.33 units, and
  // it starts at about 588.67.
  ExpectRect(ui.GetCornerResizer()->GetRECT(), 600 - 17 / 1.5f, 290 - 17 / 1.5f, 600, 290, "resizer at 1.5");

  // This is the centre of the shrunk resizer, about 594.33 units across, so the press lands on it.
  const float corner = 600 - 17 / 1.5f / 2;
  Press(corner, 290 - 17 / 1.5f / 2);
  // Dragging back to (1, 1) asks for a scale far below the minimum, which clamps at 0.67.
  DragBy(corner, 290, -corner + 1, -289);
  Release(1, 1);
  EXPECT_FLOAT_EQ(ui.GetDrawScale(), 0.67f);
  EXPECT_EQ(ui.NControls(), kNumLayoutControls) << "the layout does not run again";

  Close();
  IGraphics& again = Open();
  // The scale set by dragging carries over to the next opening.
  EXPECT_FLOAT_EQ(again.GetDrawScale(), 0.67f);
  EXPECT_FLOAT_EQ(again.GetMinScale(), 0.67f);
  EXPECT_FLOAT_EQ(again.GetMaxScale(), 1.5f);
}

TEST_F(LayoutTest, HoveringTheCornerShowsTheDiagonalPointerAndLeavingRestoresIt) {
  IGraphics& ui = Open();
  // (595, 285) lies inside the resizer's 583..600 square.
  ui.OnMouseOver(595, 285, IMouseMod());
  EXPECT_EQ(ui.GetMouseCursor(), ECursor::SIZENWSE);
  ui.OnMouseOver(100, 20, IMouseMod());
  EXPECT_EQ(ui.GetMouseCursor(), ECursor::ARROW);
  // At (100, 20) only the background is under the pointer, and it is not reported as a hovered
  // control.
  EXPECT_EQ(ui.GetMouseOverIdx(), -1) << "the background alone reports no control";
}

}  // namespace
}  // namespace editor_test
