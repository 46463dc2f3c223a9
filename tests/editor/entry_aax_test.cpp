// The two value-text controls as the AAX deliverable builds them: value entry shows its text a quarter
// larger than the value text, and the value text keeps its size. Test thread only.
#include <gtest/gtest.h>

#include <memory>

#include "IGEditorDelegate.h"
#include "IGraphicsHeadless.h"
#include "IKnobControl.h"
#include "ISliderControl.h"

#if !defined(SPANWRIGHT_API_AAX)
#error "this test stands for the AAX build"
#endif

namespace {

using namespace iplug::igraphics;

class OneParameterDelegate : public IGEditorDelegate {
 public:
  OneParameterDelegate() : IGEditorDelegate(1) { GetParam(0)->InitDouble("Speed", 0.5, 0.0, 1.0, 0.01, ""); }
};

TEST(AaxValueEntryTest, EntryTextIsAQuarterLargerAndTheValueTextKeepsItsSize) {
  OneParameterDelegate delegate;
  IGraphicsHeadless ui(delegate, 600, 290);
  const IText valueText(17.f, COLOR_RED, "Poppins-Medium", EAlign::Center, EVAlign::Top);
  IControl* knob = ui.AttachControl(new IKnobControl(IRECT(315, 147.5f, 375, 207.5f), IBitmap(), 0, valueText));
  IControl* slider = ui.AttachControl(new ISliderControl(326.5f, 57.5f, 242.5f, IBitmap(), IBitmap(), 0,
                                                         EDirection::Horizontal, 1.0, valueText));
  for (IControl* c : {knob, slider}) {
    c->OnMouseDblClick(c->GetRECT().MW(), c->GetRECT().MH(), IMouseMod(true));
    ASSERT_TRUE(ui.TextEntryIsOpen());
    EXPECT_EQ(ui.GetTextEntryControl(), c);
    EXPECT_FLOAT_EQ(ui.GetTextEntryStyle().mSize, 21.25f);
    EXPECT_FLOAT_EQ(c->GetText().mSize, 17.f);
    ui.CancelTextEntry();
  }
}

}  // namespace
