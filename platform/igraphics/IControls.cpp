// The framework's stock controls: bitmap control and switch, knob and slider behaviour with their bitmap
// variants, and the corner resizer. Main thread only.
#include <algorithm>
#include <cmath>

#include "IBKnobControl.h"
#include "IBSliderControl.h"
#include "IBSwitchControl.h"
#include "ICornerResizerControl.h"
#include "IGraphics.h"
#include "IPlugParameter.h"

namespace iplug {
namespace igraphics {

namespace {
// The rectangle of one bitmap frame, with its top-left corner at (x, y).
IRECT FrameAt(float x, float y, const IBitmap& bitmap) {
  return IRECT(x, y, x + static_cast<float>(bitmap.FW()), y + static_cast<float>(bitmap.FH()));
}
// Shift or control slows gestures: drag gearing is multiplied by ten, and the wheel step falls
// from 0.01 to 0.001.
bool FineAdjust(const IMouseMod& mod) { return mod.S || mod.C; }
}  // namespace

// --- IBitmapControl ---

IBitmapControl::IBitmapControl(float x, float y, const IBitmap& bitmap, int paramIdx, EBlend blend)
    : IControl(FrameAt(x, y, bitmap), paramIdx), IBitmapBase(bitmap) {
  // Full weight. SetDisabled later lowers or restores it.
  mBlend = IBlend(blend, 1.f);
}

IBitmapControl::IBitmapControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx, EBlend blend)
    : IControl(bounds, paramIdx), IBitmapBase(bitmap) {
  mBlend = IBlend(blend, 1.f);
}

void IBitmapControl::OnRescale() {
  // Does nothing until the control is attached to a context.
  if (mGraphics) RescaleBitmap(*mGraphics);
}

// --- IBSwitchControl ---

IBSwitchControl::IBSwitchControl(float x, float y, const IBitmap& bitmap, int paramIdx)
    : IBitmapControl(x, y, bitmap, paramIdx) {}

IBSwitchControl::IBSwitchControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx)
    : IBitmapControl(bounds, bitmap, paramIdx) {}

void IBSwitchControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
  (void)x;
  (void)y;
  (void)mod;
  const int n = mBitmap.N();
  // With fewer than two frames, n - 1 would be zero or negative, so the value just toggles between
  // 0 and 1.
  if (n < 2) {
    SetValue(GetValue() < 0.5 ? 1.0 : 0.0);
  } else {
    // One frame on; past the last frame back to the first.
    int next = FrameForValue(GetValue(), n);  // 1-based frame shown now = 0-based index of the next one
    if (next >= n) next = 0;
    // For example, with n=4 the values are 0, 1/3, 2/3 and 1. At 1/3, frame 2 is shown, so the
    // value becomes 2/3. At 1, frame 4 is shown, 4 >= 4 wraps to 0, and the value becomes 0.
    SetValue(static_cast<double>(next) / (n - 1));
  }
  // Sends every value as an edit, since valIdx defaults to kNoValIdx.
  SetDirty(true);
}

// --- IKnobControlBase ---

IKnobControlBase::IKnobControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing)
    : IControl(bounds, paramIdx), mDirection(direction), mGearing(gearing) {}

double IKnobControlBase::ConstrainValue(double value) const {
  value = std::clamp(value, 0.0, 1.0);
  // A stepped parameter gets its value snapped to one it can hold, by converting to its real value
  // and back.
  if (const IParam* p = GetParam(); p && p->GetStepped()) value = p->ToNormalized(p->FromNormalized(value));
  return value;
}

void IKnobControlBase::OnMouseDown(float x, float y, const IMouseMod& mod) {
  mMouseDown = true;
  // Seeds the drag accumulator, so dragging moves the knob relative to where it was. A right press
  // prompts and returns before the cursor is hidden.
  mMouseDragValue = GetValue();
  if (mod.R) {
    PromptUserInput(GetValIdxForPos(x, y));
    return;
  }
  if (mHideCursorOnDrag && mGraphics) mGraphics->HideMouseCursor(true, true);
}

void IKnobControlBase::OnMouseUp(float x, float y, const IMouseMod& mod) {
  (void)x;
  (void)y;
  (void)mod;
  if (mHideCursorOnDrag && mGraphics) mGraphics->HideMouseCursor(false);
  mMouseDown = false;
  // Only a redraw; each drag step already sent its value.
  SetDirty(false);
}

void IKnobControlBase::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
  (void)x;
  (void)y;
  const double gearing = FineAdjust(mod) ? mGearing * 10.0 : mGearing;
  const IRECT drag = GetKnobDragBounds();
  if (mDirection == EDirection::Vertical) {
    // Upward drags have negative dY and so raise the value. For example, a drag height of 100,
    // gearing 4 and dY=-10 add 10/100/4 = 0.025.
    if (drag.H() > 0.f) mMouseDragValue += -static_cast<double>(dY) / drag.H() / gearing;
  } else {
    if (drag.W() > 0.f) mMouseDragValue += static_cast<double>(dX) / drag.W() / gearing;
  }
  mMouseDragValue = std::clamp(mMouseDragValue, 0.0, 1.0);
  // The accumulator stays unsnapped while the value set is snapped. Small movements on a stepped
  // parameter therefore add up until they cross a step.
  SetValue(ConstrainValue(mMouseDragValue));
  SetDirty(true);
}

void IKnobControlBase::OnMouseWheel(float x, float y, const IMouseMod& mod, float d) {
  (void)x;
  (void)y;
  const double step = FineAdjust(mod) ? 0.001 : 0.01;
  // Each wheel unit moves the value by one step, e.g. d=1 adds 0.01. The drag accumulator is not
  // touched.
  SetValue(ConstrainValue(GetValue() + step * d));
  SetDirty(true);
}

// --- IBKnobControl ---

IBKnobControl::IBKnobControl(float x, float y, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
    : IKnobControlBase(FrameAt(x, y, bitmap), paramIdx, direction, gearing), IBitmapBase(bitmap) {}

// Bounds and pointer area are one frame centred in the given rectangle.
IBKnobControl::IBKnobControl(const IRECT& bounds, const IBitmap& bitmap, int paramIdx, EDirection direction,
                             double gearing)
    : IKnobControlBase(bounds.GetCentredInside(static_cast<float>(bitmap.FW()), static_cast<float>(bitmap.FH())),
                       paramIdx, direction, gearing),
      IBitmapBase(bitmap) {}

void IBKnobControl::OnRescale() {
  if (mGraphics) RescaleBitmap(*mGraphics);
}

// --- ISliderControlBase ---

ISliderControlBase::ISliderControlBase(const IRECT& bounds, int paramIdx, EDirection direction, double gearing,
                                       float handleSize)
    : IControl(bounds, paramIdx), mDirection(direction), mHandleSize(handleSize), mGearing(gearing) {}

bool ISliderControlBase::ParamIsStepped() const {
  const IParam* p = GetParam();
  // An unbound control counts as not stepped.
  return p && p->GetStepped();
}

void ISliderControlBase::OnResize() {
  mTrackBounds = mRECT;
  SetDirty(false);
}

void ISliderControlBase::OnMouseDown(float x, float y, const IMouseMod& mod) {
  mMouseDown = true;
  // A continuous parameter jumps to the pointer on press and is sent at once; a stepped one moves
  // only by dragging. This runs before the right-button prompt, so a right press also moves a
  // continuous value.
  if (!ParamIsStepped()) SnapToMouse(x, y, mDirection, mTrackBounds);
  mMouseDragValue = GetValue();
  if (mHideCursorOnDrag && mGraphics) mGraphics->HideMouseCursor(true, false);
  if (mod.R) PromptUserInput(GetValIdxForPos(x, y));
}

void ISliderControlBase::OnMouseUp(float x, float y, const IMouseMod& mod) {
  (void)x;
  (void)y;
  (void)mod;
  if (mHideCursorOnDrag && mGraphics) mGraphics->HideMouseCursor(false);
  mMouseDown = false;
  SetDirty(false);
}

void ISliderControlBase::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
  // Touch, or a drag with a visible cursor, on a continuous parameter tracks the pointer
  // absolutely. The accumulator follows, so a later relative drag starts from the shown value.
  if ((mod.IsTouch() || !mHideCursorOnDrag) && !ParamIsStepped()) {
    SnapToMouse(x, y, mDirection, mTrackBounds);
    mMouseDragValue = GetValue();
    return;
  }
  const double gearing = FineAdjust(mod) ? mGearing * 10.0 : mGearing;
  if (mDirection == EDirection::Horizontal) {
    // For example, a track 200 wide with a 20-wide handle gives 180 of travel; dX=9 at gearing 1
    // adds 0.05.
    const double travel = static_cast<double>(mTrackBounds.W()) - mHandleSize;
    if (travel > 0.0) mMouseDragValue += static_cast<double>(dX) / travel / gearing;
  } else {
    // T - B is minus the track height, so a downward drag (positive dY) lowers the value. For
    // example, T=0, B=200 and dY=10 at gearing 1 give -0.05.
    const double travel = static_cast<double>(mTrackBounds.T) - mTrackBounds.B;
    if (travel < 0.0) mMouseDragValue += static_cast<double>(dY) / travel / gearing;
  }
  mMouseDragValue = std::clamp(mMouseDragValue, 0.0, 1.0);
  double value = mMouseDragValue;
  if (const IParam* p = GetParam(); p && p->GetStepped()) value = p->ToNormalized(p->FromNormalized(value));
  SetValue(value);
  SetDirty(true);
}

void ISliderControlBase::OnMouseWheel(float x, float y, const IMouseMod& mod, float d) {
  (void)x;
  (void)y;
  const double step = FineAdjust(mod) ? 0.001 : 0.01;
  // Clamped only; unlike the knob's wheel, there is no stepped snapping.
  SetValue(std::clamp(GetValue() + step * d, 0.0, 1.0));
  SetDirty(true);
}

// --- IBSliderControl ---

namespace {
IRECT SliderBounds(float x, float y, float length, const IBitmap& handle, EDirection dir) {
  // Track length runs along the direction of travel; the handle bitmap's full size sets the depth
  // across it.
  if (dir == EDirection::Horizontal) return IRECT(x, y, x + length, y + static_cast<float>(handle.H()));
  return IRECT(x, y, x + static_cast<float>(handle.W()), y + length);
}
}  // namespace

// The handle size along the travel is the handle bitmap's width when horizontal and its height
// when vertical.
IBSliderControl::IBSliderControl(float x, float y, float trackLength, const IBitmap& handleBitmap,
                                 const IBitmap& trackBitmap, int paramIdx, EDirection direction, double gearing)
    : ISliderControlBase(SliderBounds(x, y, trackLength, handleBitmap, direction), paramIdx, direction, gearing,
                         static_cast<float>(direction == EDirection::Horizontal ? handleBitmap.W() : handleBitmap.H())),
      IBitmapBase(handleBitmap), mTrackBitmap(trackBitmap) {}

IBSliderControl::IBSliderControl(const IRECT& bounds, const IBitmap& handleBitmap, const IBitmap& trackBitmap,
                                 int paramIdx, EDirection direction, double gearing)
    : ISliderControlBase(bounds, paramIdx, direction, gearing,
                         static_cast<float>(direction == EDirection::Horizontal ? handleBitmap.W() : handleBitmap.H())),
      IBitmapBase(handleBitmap), mTrackBitmap(trackBitmap) {}

void IBSliderControl::OnResize() {
  // Without a valid track bitmap, the whole bounds serve as the track.
  if (mTrackBitmap.IsValid())
    mTrackBounds = mRECT.GetCentredInside(static_cast<float>(mTrackBitmap.FW()), static_cast<float>(mTrackBitmap.FH()));
  else
    mTrackBounds = mRECT;
  SetDirty(false);
}

void IBSliderControl::OnRescale() {
  if (!mGraphics) return;
  RescaleBitmap(*mGraphics);
  // Both images are swapped; the track rectangle is not recomputed here.
  mTrackBitmap = mGraphics->GetScaledBitmap(mTrackBitmap);
}

IRECT IBSliderControl::GetHandleBounds(double value) const {
  if (value < 0.0) value = GetValue();
  const float hw = static_cast<float>(mBitmap.FW()), hh = static_cast<float>(mBitmap.FH());
  const IRECT& t = mTrackBounds;
  if (mDirection == EDirection::Horizontal) {
    // For example, L=10, W=200, a 20-wide handle and value 0.5 give left = 10 + 180*0.5 = 100.
    const float left = t.L + static_cast<float>((t.W() - hw) * value);
    return IRECT(left, t.T, left + hw, t.T + hh);
  }
  // Vertical is inverted: value 1 puts the handle at the top of the track.
  const float top = t.T + static_cast<float>((t.H() - hh) * (1.0 - value));
  return IRECT(t.L, top, t.L + hw, top + hh);
}

void IBSliderControl::Draw(IGraphics& g) {
  if (mTrackBitmap.IsValid()) {
    const float tw = static_cast<float>(mTrackBitmap.FW()), th = static_cast<float>(mTrackBitmap.FH());
    // Centred in the bounds, the same place OnResize gives the track rectangle.
    const float l = mRECT.MW() - tw / 2.f, t = mRECT.MH() - th / 2.f;
    g.DrawBitmap(mTrackBitmap, IRECT(l, t, l + tw, t + th), 0, 0, &mBlend);
  }
  // Drawn after the track so it lies on top. The handle always uses frame 1, whatever the value.
  g.DrawBitmap(mBitmap, GetHandleBounds(), 1, &mBlend);
}

// --- ICornerResizerControl ---

ICornerResizerControl::ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color,
                                             const IColor& mouseOverColor, const IColor& dragColor)
    : IControl(graphicsBounds), mSize(size), mColor(color), mMouseOverColor(mouseOverColor), mDragColor(dragColor) {}

void ICornerResizerControl::OnRescale() {
  if (!mGraphics) return;
  // Dividing by the draw scale keeps the on-screen size fixed. For example, size 20 at scale 2
  // gives 10 editor units.
  const float side = mSize / mGraphics->GetDrawScale();
  const IRECT b = mGraphics->GetBounds();
  SetTargetAndDrawRECTs(IRECT(b.R - side, b.B - side, b.R, b.B));
  SetDirty(false);
}

void ICornerResizerControl::Draw(IGraphics& g) {
  // Dragging takes priority over hovering, and hovering over the plain colour.
  const IColor& c = mDragging ? mDragColor : (mMouseIsOver ? mMouseOverColor : mColor);
  // The right-angled triangle fills the lower-right half of the square.
  g.FillTriangle(c, mRECT.L, mRECT.B, mRECT.R, mRECT.T, mRECT.R, mRECT.B);
}

void ICornerResizerControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
  (void)x;
  (void)y;
  (void)mod;
  mDragging = true;
  // A press changes only the colour; there is no value to send.
  SetDirty(false);
}

void ICornerResizerControl::OnMouseUp(float x, float y, const IMouseMod& mod) {
  (void)x;
  (void)y;
  (void)mod;
  mDragging = false;
  SetDirty(false);
}

void ICornerResizerControl::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
  (void)dX;
  (void)dY;
  (void)mod;
  // The context does the resizing from the pointer position.
  if (mGraphics) mGraphics->OnDragResize(x, y);
}

void ICornerResizerControl::OnMouseOver(float x, float y, const IMouseMod& mod) {
  (void)x;
  (void)y;
  (void)mod;
  // The cursor is saved only on entry, so mPrevCursor keeps the one in use before the resizer;
  // OnMouseOut restores it.
  if (!mMouseIsOver && mGraphics) mPrevCursor = mGraphics->SetMouseCursor(ECursor::SIZENWSE);
  if (!mMouseIsOver) SetDirty(false);
  mMouseIsOver = true;
}

void ICornerResizerControl::OnMouseOut() {
  if (mMouseIsOver && mGraphics) mGraphics->SetMouseCursor(mPrevCursor);
  if (mMouseIsOver) SetDirty(false);
  mMouseIsOver = false;
}

}  // namespace igraphics
}  // namespace iplug
