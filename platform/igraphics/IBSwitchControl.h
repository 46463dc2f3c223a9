// A bitmap switch: each press steps the value to the next frame and wraps to the first past the last.
// Main thread only.
#pragma once

#include "IBitmapControl.h"

namespace iplug {
namespace igraphics {

class IBSwitchControl : public IBitmapControl {
 public:
  IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx = kNoParameter);
  IBSwitchControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx = kNoParameter);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
};

}  // namespace igraphics
}  // namespace iplug
