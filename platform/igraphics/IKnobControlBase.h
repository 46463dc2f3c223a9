// Knob behaviour without drawing: vertical (or horizontal) drag scaled by the drag bounds and a gearing
// (ten times finer with Shift or Control), wheel steps, release. Main thread only.
#pragma once

#include "IControl.h"

namespace iplug {
namespace igraphics {

class IKnobControlBase : public IControl {
 public:
  IKnobControlBase(const IRECT& bounds, int paramIdx = kNoParameter, EDirection direction = EDirection::Vertical,
                   double gearing = 4.0);

  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) override;

  // The rectangle whose height (width, for a horizontal knob) is one gearing's worth of travel.
  virtual IRECT GetKnobDragBounds() const { return mTargetRECT; }
  EDirection GetDirection() const { return mDirection; }
  double GetGearing() const { return mGearing; }
  void SetGearing(double gearing) { mGearing = gearing; }
  bool GetMouseDown() const { return mMouseDown; }
  double GetDragValue() const { return mMouseDragValue; }

 protected:
  // Limits to 0..1 and, for a stepped parameter, brings the value to a step.
  double ConstrainValue(double value) const;

  EDirection mDirection;
  double mGearing;
  bool mMouseDown = false;
  double mMouseDragValue = 0.0;
  bool mHideCursorOnDrag = true;
};

}  // namespace igraphics
}  // namespace iplug
