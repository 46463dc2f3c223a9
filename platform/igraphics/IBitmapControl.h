// A control that shows one frame of a multi-frame bitmap for its value: backgrounds, meters, indicators.
// Main thread only.
#pragma once

#include "IControl.h"

namespace iplug {
namespace igraphics {

class IBitmapControl : public IControl, public IBitmapBase {
 public:
  // At (x, y), one frame of the bitmap in size.
  IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter, EBlend blend = EBlend::Default);
  IBitmapControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = kNoParameter,
                 EBlend blend = EBlend::Default);

  void Draw(IGraphics& g) override { DrawBitmap(g, *this); }
  void OnRescale() override;

 protected:
  bool LooksChanged() const override { return FrameChanged(*this); }
};

}  // namespace igraphics
}  // namespace iplug
