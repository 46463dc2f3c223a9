// The editor's images kept at the scale they are drawn at: drawing from the copies gives the same pixels as
// drawing from the decoded scale-2 images (which the editor still does while its corner is dragged), the
// copies hold no more than the drawn size, and a later change of scale decodes the images again.
// Test thread only.
#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "EditorFixture.h"
#include "IControl.h"

namespace editor_test {
namespace {

using iplug::igraphics::APIBitmap;
using iplug::igraphics::IBitmapBase;

struct Scales {
  float draw, screen;
};

class BitmapScaleTest : public EditorFixture {
 protected:
  IGraphics& OpenAt(const Scales& c) {
    IGraphics& ui = Open();
    ui.SetScreenScale(c.screen);
    ui.Resize(ui.Width(), ui.Height(), c.draw);
    return ui;
  }
  std::vector<unsigned char> FullFrame() {
    UI().SetAllControlsDirty();
    UI().DrawIfDirty();
    return UI().GetFrameRGBA();
  }
  // A full frame drawn from the decoded images, as during a corner drag (here one that keeps the scale).
  std::vector<unsigned char> FullFrameFromDecodedImages() {
    const IRECT corner = UI().GetCornerResizer()->GetRECT();
    UI().OnMouseDown(corner.MW(), corner.MH(), IMouseMod(true));
    UI().OnMouseDrag(corner.MW(), corner.MH(), 0.f, 0.f, IMouseMod(true));
    std::vector<unsigned char> frame = FullFrame();
    UI().OnMouseUp(corner.MW(), corner.MH(), IMouseMod(true));
    return frame;
  }
  // The distinct decoded images behind the controls.
  std::set<const APIBitmap*> Images() {
    std::set<const APIBitmap*> images;
    for (int i = 0; i < UI().NControls(); ++i)
      if (auto* b = dynamic_cast<IBitmapBase*>(UI().GetControl(i)))
        if (b->GetBitmap().GetAPIBitmap()) images.insert(b->GetBitmap().GetAPIBitmap());
    if (auto* slider = dynamic_cast<ISliderControl*>(UI().GetControl(kWidthSliderIdx)))
      images.insert(slider->GetTrackBitmap().GetAPIBitmap());
    return images;
  }
  size_t HeldBytes() {
    size_t bytes = 0;
    for (const APIBitmap* image : Images()) bytes += image->HeldBytes();
    return bytes;
  }
  // Bytes of the scale-2 images the layout loads.
  size_t DecodedBytes() {
    size_t bytes = 0;
    for (const APIBitmap* image : Images()) bytes += static_cast<size_t>(image->GetWidth()) * image->GetHeight() * 4;
    return bytes;
  }
};

int MaxDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  if (a.size() != b.size()) return 256;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
  return worst;
}

TEST_F(BitmapScaleTest, CopiesDrawTheSamePixelsAsTheDecodedImagesAtEveryScale) {
  for (const Scales c : {Scales{1.f, 1.f}, Scales{0.67f, 1.f}, Scales{1.5f, 1.f}, Scales{1.f, 2.f}, Scales{0.67f, 2.f},
                         Scales{1.23f, 1.f}}) {
    SCOPED_TRACE(testing::Message() << "draw scale " << c.draw << ", screen scale " << c.screen);
    OpenAt(c);
    // Values that put the knobs, the slider handle and the meters at frames other than the first.
    SetParamFromHost(spanwright::kWidth, 137.0);
    SetParamFromHost(spanwright::kGainTrim, -4.5);
    SetParamFromHost(spanwright::kBassMono, 1.0);
    UI().GetControlWithTag(0)->SetValueFromDelegate(0.8);
    UI().GetControlWithTag(2)->SetValueFromDelegate(0.3);
    const std::vector<unsigned char> fromCopies = FullFrame();
    EXPECT_EQ(MaxDifference(fromCopies, FullFrameFromDecodedImages()), 0);
    EXPECT_EQ(MaxDifference(fromCopies, FullFrame()), 0) << "drawing from the copies again";
    Close();
  }
}

// At draw scale 1 on a 1x screen each image is held at the size it is drawn at: a quarter of the scale-2 image
// (the slider's moving handle aside, which is kept as found).
TEST_F(BitmapScaleTest, ImagesAreHeldAtTheDrawnSize) {
  OpenAt({1.f, 1.f});
  FullFrame();
  const double decodedMB = DecodedBytes() / 1048576.0;
  EXPECT_GT(decodedMB, 40.0);
  EXPECT_LT(HeldBytes() / 1048576.0, decodedMB / 4 + 0.1) << "held " << HeldBytes() << " bytes";
  // The slider moves and the meters run through their frames: still nothing decoded beyond the handle.
  for (double v : {0.0, 0.5, 1.0}) {
    SetParamFromHost(spanwright::kWidth, 200.0 * v);
    UI().GetControlWithTag(0)->SetValueFromDelegate(v);
    UI().GetControlWithTag(2)->SetValueFromDelegate(1.0 - v);
    UI().DrawIfDirty();
  }
  EXPECT_LT(HeldBytes() / 1048576.0, decodedMB / 4 + 0.1);
  // A corner drag out and back draws the images as found; once it ends they are held as drawn again.
  const IRECT corner = UI().GetCornerResizer()->GetRECT();
  const float x0 = corner.MW(), y0 = corner.MH();
  UI().OnMouseDown(x0, y0, IMouseMod(true));
  UI().OnMouseDrag(x0 * 1.2f, y0 * 1.2f, 0.f, 0.f, IMouseMod(true));
  UI().DrawIfDirty();
  EXPECT_GT(HeldBytes() / 1048576.0, decodedMB / 2) << "drawn from the decoded images while dragging";
  const float s = UI().GetDrawScale();
  UI().OnMouseDrag(x0 / s, y0 / s, 0.f, 0.f, IMouseMod(true));
  UI().OnMouseUp(x0 / s, y0 / s, IMouseMod(true));
  UI().DrawIfDirty();
  EXPECT_NEAR(UI().GetDrawScale(), 1.f, 1e-5f);
  EXPECT_LT(HeldBytes() / 1048576.0, decodedMB / 4 + 0.1);
}

// A change of scale decodes the images again: the frame equals that of an editor opened at the new scale.
TEST_F(BitmapScaleTest, AChangeOfScaleDrawsWhatAFreshEditorDraws) {
  for (const Scales to : {Scales{1.5f, 1.f}, Scales{1.f, 2.f}, Scales{0.67f, 1.f}}) {
    SCOPED_TRACE(testing::Message() << "to draw scale " << to.draw << ", screen scale " << to.screen);
    OpenAt({1.f, 1.f});
    FullFrame();
    UI().SetScreenScale(to.screen);
    UI().Resize(UI().Width(), UI().Height(), to.draw);
    const std::vector<unsigned char> changed = FullFrame();
    Close();
    OpenAt(to);
    EXPECT_EQ(MaxDifference(changed, FullFrame()), 0);
    Close();
  }
}

}  // namespace
}  // namespace editor_test
