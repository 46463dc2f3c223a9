// IControl's values, bindings, default pointer handling and the edit path into the plug-in; IBitmapBase's
// frame choice. Main thread only.
#include "IControl.h"

#include <algorithm>
#include <cmath>

#include "IGEditorDelegate.h"
#include "IGraphics.h"
#include "IPlugParameter.h"

namespace iplug {
namespace igraphics {

// The single value starts at 0.0, and the target rectangle starts equal to the bounds.
IControl::IControl(const IRECT& bounds, int paramIdx) : mRECT(bounds), mTargetRECT(bounds) {
  mVals.push_back(Val{paramIdx, 0.0});
}

// Values follow the order of params. An empty list still yields one unbound value, so NVals() is
// at least 1 and index 0 is always valid.
IControl::IControl(const IRECT& bounds, const std::vector<int>& params) : mRECT(bounds), mTargetRECT(bounds) {
  for (int p : params) mVals.push_back(Val{p, 0.0});
  if (mVals.empty()) mVals.push_back(Val{kNoParameter, 0.0});
}

IGEditorDelegate* IControl::GetDelegate() const { return mGraphics ? mGraphics->GetDelegate() : nullptr; }

// An index out of range reads as 0.0 instead of failing.
double IControl::GetValue(int valIdx) const {
  return (valIdx >= 0 && valIdx < NVals()) ? mVals[valIdx].value : 0.0;
}

// kNoValIdx writes every value. Any other out-of-range index is silently ignored.
void IControl::SetValue(double value, int valIdx) {
  if (valIdx == kNoValIdx) {
    for (Val& v : mVals) v.value = value;
  } else if (valIdx >= 0 && valIdx < NVals()) {
    mVals[valIdx].value = value;
  }
}

// While the pointer holds the control, host updates are dropped so they cannot fight the gesture.
// An accepted change is not sent back to the plug-in; it only marks the value changed, so
// LooksChanged decides the redraw.
void IControl::SetValueFromDelegate(double value, int valIdx) {
  if (mGraphics && mGraphics->ControlIsCaptured(this)) return;
  if (valIdx < 0 || valIdx >= NVals()) return;
  if (GetValue(valIdx) != value) {
    SetValue(value, valIdx);
    SetValueChanged();
  }
}

// Unlike the delegate path, a change here is sent as an edit through SetDirty, for this one index
// only.
void IControl::SetValueFromUserInput(double value, int valIdx) {
  if (valIdx < 0 || valIdx >= NVals()) return;
  if (GetValue(valIdx) != value) {
    SetValue(value, valIdx);
    SetDirty(true, valIdx);
  }
}

int IControl::GetParamIdx(int valIdx) const {
  return (valIdx >= 0 && valIdx < NVals()) ? mVals[valIdx].paramIdx : kNoParameter;
}

void IControl::SetParamIdx(int paramIdx, int valIdx) {
  if (valIdx >= 0 && valIdx < NVals()) mVals[valIdx].paramIdx = paramIdx;
}

// Null when the value is unbound or the control has no context yet, since the parameter is looked
// up through the delegate.
const IParam* IControl::GetParam(int valIdx) const {
  const int paramIdx = GetParamIdx(valIdx);
  IGEditorDelegate* dlg = GetDelegate();
  return (paramIdx > kNoParameter && dlg) ? dlg->GetParam(paramIdx) : nullptr;
}

// Returns the first value bound to paramIdx. An unbound index never matches.
int IControl::LinkedToParam(int paramIdx) const {
  if (paramIdx <= kNoParameter) return kNoValIdx;
  for (int v = 0; v < NVals(); ++v)
    if (mVals[v].paramIdx == paramIdx) return v;
  return kNoValIdx;
}

int IControl::GetValIdxForPos(float x, float y) const {
  (void)x;
  (void)y;
  // A control with several values addresses none of them by position. Callers get kNoValIdx, which
  // SetDirty reads as "all" and PromptUserInput turns into 0.
  return NVals() == 1 ? 0 : kNoValIdx;
}

void IControl::SetValueToDefault(int valIdx) {
  for (int v = 0; v < NVals(); ++v) {
    if (valIdx != kNoValIdx && v != valIdx) continue;
    // Unbound values keep their current value, yet SetDirty still sends every index in range.
    if (const IParam* p = GetParam(v)) SetValue(p->GetDefault(true), v);
  }
  SetDirty(true, valIdx);
}

void IControl::SnapToMouse(float x, float y, EDirection direction, const IRECT& bounds, int valIdx, double lo,
                           double hi) {
  bounds.Constrain(x, y);
  double value = 0.0;
  // Vertical puts 1 at the top. For example, T=100, H=200 and y=150 give 1 - 50/200 = 0.75. A
  // zero-size side gives 0.
  if (direction == EDirection::Vertical)
    value = bounds.H() > 0.f ? 1.0 - (static_cast<double>(y) - bounds.T) / bounds.H() : 0.0;
  else
    value = bounds.W() > 0.f ? (static_cast<double>(x) - bounds.L) / bounds.W() : 0.0;
  // Rounds to a multiple of 0.001, so 0.12345 becomes 0.123.
  value = std::round(value / 0.001) * 0.001;
  value = std::clamp(value, lo, hi);
  // With the default kNoValIdx, every value takes the snapped position.
  SetValue(value, valIdx);
  SetDirty(true, valIdx);
}

void IControl::OnMouseDown(float x, float y, const IMouseMod& mod) {
  // Only the right button does anything here: it opens value entry for the value under the
  // pointer.
  if (mod.R) PromptUserInput(GetValIdxForPos(x, y));
}

void IControl::OnMouseOver(float x, float y, const IMouseMod& mod) {
  (void)x;
  (void)y;
  (void)mod;
  const bool wasOver = mMouseIsOver;
  mMouseIsOver = true;
  // Redraws only on entry, not on every move while hovering.
  if (!wasOver) SetDirty(false);
}

void IControl::OnMouseOut() {
  if (mMouseIsOver) {
    mMouseIsOver = false;
    SetDirty(false);
  }
}

void IControl::SetDisabled(bool disable) {
  mDisabled = disable;
  // Re-enabling sets the weight to 1, replacing any weight given earlier through SetBlend.
  mBlend.mWeight = disable ? kGreyedWeight : 1.f;
  SetDirty(false);
}

void IControl::Hide(bool hide) {
  mHide = hide;
  SetDirty(false);
}

void IControl::PromptUserInput(int valIdx) {
  if (mDisablePrompt || !mGraphics) return;
  if (valIdx <= kNoValIdx) valIdx = 0;
  // Unbound values get no entry.
  if (!GetParam(valIdx)) return;
  mGraphics->PromptUserInput(*this, mRECT, valIdx);
}

void IControl::SetDirty(bool triggerAction, int valIdx) {
  if (!triggerAction) {
    mDirty = true;
    return;
  }
  mValueChanged = true;
  // Before the control is attached, the change only marks it for a redraw; nothing reaches the
  // plug-in.
  if (!mGraphics) return;
  for (int v = 0; v < NVals(); ++v)
    if (valIdx == kNoValIdx || v == valIdx) mGraphics->SendControlValue(*this, v);
}

// ---------------------------------------------------------------------------------------------------------

int IBitmapBase::FrameForValue(double value, int nFrames) {
  if (nFrames < 1) return 1;
  // Only a NaN compares unequal to itself.
  if (!(value == value)) value = 0.0;  // a value that is not a number shows the first frame
  // For example, N=5 and v=0.6 give 4*0.6+0.5 = 2.9, which truncates to 2, so frame 3.
  const double i = (nFrames - 1) * value + 0.5;
  if (i < 0.0) return 1;
  // Catches values above 1 before the cast, so a huge value cannot overflow int.
  if (i >= nFrames) return nFrames;
  return std::min(static_cast<int>(i) + 1, nFrames);
}

void IBitmapBase::DrawBitmap(IGraphics& g, const IControl& control) {
  const int frame = FrameForValue(control.GetValue(0), mBitmap.N());
  // Kept so FrameChanged can tell whether a new value needs a redraw. Only value 0 is ever shown.
  mDrawnFrame = frame;
  g.DrawBitmap(mBitmap, control.GetRECT(), frame, &control.GetBlend());
}

// mDrawnFrame is left as it was; only the image changes.
void IBitmapBase::RescaleBitmap(IGraphics& g) { mBitmap = g.GetScaledBitmap(mBitmap); }

}  // namespace igraphics
}  // namespace iplug
