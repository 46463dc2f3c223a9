// A bitmap slider: a handle bitmap that moves along a track bitmap. Main thread only.
#pragma once

#include "ISliderControlBase.h"

namespace iplug {
namespace igraphics {

class IBSliderControl : public ISliderControlBase, public IBitmapBase {
 public:
  // Bounds and pointer area start as (x, y) across trackLength and one handle deep; the track rectangle is set
  // when the control is attached.
  IBSliderControl(float x, float y, float trackLength, const IBitmap& handleBitmap, const IBitmap& trackBitmap,
                  int paramIdx = kNoParameter, EDirection direction = EDirection::Vertical, double gearing = 1.0);
  IBSliderControl(const IRECT& bounds, const IBitmap& handleBitmap, const IBitmap& trackBitmap,
                  int paramIdx = kNoParameter, EDirection direction = EDirection::Vertical, double gearing = 1.0);

  void Draw(IGraphics& g) override;
  // The track rectangle becomes the track bitmap's frame centred in the bounds.
  void OnResize() override;
  void OnRescale() override;
  // Where the handle lies for a value (negative: the control's current value).
  IRECT GetHandleBounds(double value = -1.0) const;
  const IBitmap& GetTrackBitmap() const { return mTrackBitmap; }

 protected:
  IBitmap mTrackBitmap;
};

}  // namespace igraphics
}  // namespace iplug
