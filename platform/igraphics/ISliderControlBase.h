// Slider behaviour without drawing: a track rectangle the handle travels in, a press that snaps to the pointer,
// relative drag with the pointer hidden (absolute for touches), wheel steps, release. Main thread only.
#pragma once

#include "IControl.h"

namespace iplug {
namespace igraphics {

class ISliderControlBase : public IControl {
 public:
  ISliderControlBase(const IRECT& bounds, int paramIdx = kNoParameter, EDirection direction = EDirection::Vertical,
                     double gearing = 1.0, float handleSize = 0.f);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;
  void OnResize() override;

  const IRECT& GetTrackBounds() const { return mTrackBounds; }
  float GetHandleSize() const { return mHandleSize; }
  EDirection GetDirection() const { return mDirection; }
  double GetGearing() const { return mGearing; }
  bool GetMouseDown() const { return mMouseDown; }
  double GetDragValue() const { return mMouseDragValue; }
  void SetHideCursorOnDrag(bool hide) { mHideCursorOnDrag = hide; }
  bool GetHideCursorOnDrag() const { return mHideCursorOnDrag; }

 protected:
  bool ParamIsStepped() const;

  EDirection mDirection;
  IRECT mTrackBounds;
  float mHandleSize;
  double mGearing;
  bool mMouseDown = false;
  double mMouseDragValue = 0.0;
  bool mHideCursorOnDrag = true;
};

}  // namespace igraphics
}  // namespace iplug
