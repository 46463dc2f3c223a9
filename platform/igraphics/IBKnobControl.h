// A knob drawn as one frame of a multi-frame bitmap for its value. Main thread only.
#pragma once

#include "IKnobControlBase.h"

namespace iplug {
namespace igraphics {

class IBKnobControl : public IKnobControlBase, public IBitmapBase {
 public:
  // At (x, y), one frame in size.
  IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter,
                EDirection direction = EDirection::Vertical, double gearing = 4.0);
  // Bounds and pointer area are one frame centred in the given rectangle.
  IBKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = kNoParameter,
                EDirection direction = EDirection::Vertical, double gearing = 4.0);

  void Draw(IGraphics& g) override { DrawBitmap(g, *this); }
  void OnRescale() override;

 protected:
  bool LooksChanged() const override { return FrameChanged(*this); }
};

}  // namespace igraphics
}  // namespace iplug
