// The graphics context's control list, pointer dispatch, resizing and value entry. Drawing, bitmaps and
// fonts live in IGraphicsDraw.cpp. Main thread only.
#include "IGraphics.h"

#include <algorithm>
#include <cmath>

#include "IBitmapControl.h"
#include "ICornerResizerControl.h"
#include "IGEditorDelegate.h"
#include "ITextEntry.h"
#include "IPlugParameter.h"

namespace iplug {
namespace igraphics {

// ---------------------------------------------------------------------------------------------------------
// Window lifecycle

void* IGraphics::OpenWindow(void* pParent) {
  // The default hook returns the context itself, so a context without a platform window still
  // counts as open. A null view returns before mWindowOpen, the layout or OnUIOpen, and
  // IGEditorDelegate::OpenWindow then deletes the context.
  void* view = OpenPlatformWindow(pParent);
  if (!view) return nullptr;
  mWindowOpen = true;
  // The layout runs after the window counts as open and before OnUIOpen, so the plug-in's open
  // hook already sees the attached controls.
  mDelegate.LayoutUI(this);
  mDelegate.OnUIOpen();
  // Everything is marked, so the first frame paints the whole editor and not only the controls
  // that the layout touched.
  SetAllControlsDirty();
  // The images are decoding on worker threads meanwhile; the copies the first frame draws from follow there.
  PlanDrawnCopies();
  return view;
}

void IGraphics::CloseWindow() {
  // A second close, or a close without an open window, does nothing. The open field is cancelled,
  // not committed, so typed text is dropped. Releasing the capture ends a held control's gesture
  // before the window goes.
  if (!mWindowOpen) return;
  CancelTextEntry();
  ReleaseMouseCapture();
  ClosePlatformWindow();
  mWindowOpen = false;
}

// ---------------------------------------------------------------------------------------------------------
// Size and scale

int IGraphics::GetRoundedScreenScale() const {
  // The small epsilon keeps float noise from rounding up. 2.0000001 gives 2, not 3; 1.5 gives 2; 0
  // or 0.75 give at least 1.
  return std::max(1, static_cast<int>(std::ceil(mScreenScale - 1e-6f)));
}

// For example, a 500 x 300 editor at draw scale 1.25 gives a 625 x 375 window; lround rounds
// halves away from zero.
int IGraphics::WindowWidth() const { return static_cast<int>(std::lround(mWidth * mDrawScale)); }
int IGraphics::WindowHeight() const { return static_cast<int>(std::lround(mHeight * mDrawScale)); }

void IGraphics::SetScaleConstraints(float lo, float hi) {
  // Swapped limits are accepted: (2, 0.5) gives the range 0.5 to 2. This keeps std::clamp's lo <=
  // hi precondition in Resize.
  mMinScale = std::min(lo, hi);
  mMaxScale = std::max(lo, hi);
}

void IGraphics::SetSizeConstraints(int widthLo, int widthHi, int heightLo, int heightHi) {
  mMinWidth = std::min(widthLo, widthHi);
  mMaxWidth = std::max(widthLo, widthHi);
  mMinHeight = std::min(heightLo, heightHi);
  mMaxHeight = std::max(heightLo, heightHi);
}

void IGraphics::Resize(int w, int h, float scale, bool needsPlatformResize) {
  // For example, a request for 3 with limits 0.5 to 2 becomes 2. Width and height are not checked
  // against the size constraints here, only forced to at least 1.
  if (!(scale > 0.f)) scale = mDrawScale;  // NaN or non-positive scales are no request
  scale = std::clamp(scale, mMinScale, mMaxScale);
  w = std::max(w, 1);
  h = std::max(h, 1);
  // An unchanged request returns early: no host notification, no layout and no redraw.
  if (w == mWidth && h == mHeight && scale == mDrawScale) return;
  mWidth = w;
  mHeight = h;
  mDrawScale = scale;
  // The order matters. The frame is reallocated first, then the resizer is rescaled, the platform
  // view is resized, and the host is told the window size in points. The optional layout runs
  // next, and a full redraw comes last.
  ResizeFrame();
  if (mCornerResizer) mCornerResizer->OnRescale();
  if (needsPlatformResize) PlatformResize();
  // The delegate's size restore on reopening passes needsPlatformResize false, so the platform
  // view is left alone.
  mDelegate.EditorResizeFromUI(WindowWidth(), WindowHeight(), needsPlatformResize);
  if (mLayoutOnResize) mDelegate.LayoutUI(this);
  SetAllControlsDirty();
}

void IGraphics::SetScreenScale(float scale) {
  // Non-positive and NaN scales are ignored. Unlike Resize, every control gets OnRescale, because
  // the pixel density changed while the editor units did not.
  if (!(scale > 0.f) || scale == mScreenScale) return;
  mScreenScale = scale;
  ResizeFrame();
  for (auto& c : mControls) c->OnRescale();
  if (mCornerResizer) mCornerResizer->OnRescale();
  SetAllControlsDirty();
}

void IGraphics::OnDragResize(float x, float y) {
  // The flag is set before any early return, so even a skipped step is ended by EndDragResize's
  // full redraw.
  mDragResizing = true;
  if (mGUISizeMode == EUIResizerMode::Scale) {
    // A drag begun at x or y 0 would divide by zero, so such steps are skipped.
    if (mMouseDownX <= 0.f || mMouseDownY <= 0.f) return;
    // At draw scale 1, a drag begun at (400, 300) that reaches (500, 330) gives 1.25 and 1.1. The
    // smaller one, 1.1, keeps the whole editor inside the dragged corner, and Resize then clamps
    // it to the scale limits.
    const float scaleX = x * mDrawScale / mMouseDownX;
    const float scaleY = y * mDrawScale / mMouseDownY;
    Resize(mWidth, mHeight, std::min(scaleX, scaleY));
  } else {
    // The pointer position is truncated and clamped to the size limits. Because those limits start
    // at 0, Resize's minimum of 1 still applies.
    const int w = std::clamp(static_cast<int>(x), mMinWidth, mMaxWidth);
    const int h = std::clamp(static_cast<int>(y), mMinHeight, mMaxHeight);
    Resize(w, h, mDrawScale);
  }
}

// ---------------------------------------------------------------------------------------------------------
// Controls

IControl* IGraphics::AttachBackground(const char* fileName) {
  IBitmap bitmap = LoadBitmap(fileName, 1, false);
  auto* bg = new IBitmapControl(0.f, 0.f, bitmap, kNoParameter, EBlend::Default);
  bg->SetGraphics(this);
  // Inserted at index 0, the background is drawn first and hit-tested last. Calling this again
  // puts a new background in front of the old one.
  mControls.insert(mControls.begin(), std::unique_ptr<IControl>(bg));
  mHasBackground = true;
  // The hovered index is shifted so that it still names the same control after the insert.
  if (mMouseOverIdx >= 0) ++mMouseOverIdx;
  bg->OnAttached();
  bg->OnResize();
  bg->SetDirty(false);
  return bg;
}

// A null control is not attached and null is returned. The control is appended, so it is the
// topmost for hit tests until another is attached.
IControl* IGraphics::AttachControl(IControl* pControl, int ctrlTag, const char* group) {
  if (!pControl) return nullptr;
  // The context is set before OnAttached, so the control can reach it there; OnResize follows
  // after the attach.
  pControl->SetGraphics(this);
  pControl->SetTag(ctrlTag);
  pControl->SetGroup(group);
  mControls.emplace_back(pControl);
  pControl->OnAttached();
  pControl->OnResize();
  pControl->SetDirty(false);
  return pControl;
}

void IGraphics::AttachCornerResizer(EUIResizerMode sizeMode, bool layoutOnResize, const IColor& color,
                                    const IColor& mouseOverColor, const IColor& dragColor, float size) {
  AttachCornerResizer(new ICornerResizerControl(GetBounds(), size, color, mouseOverColor, dragColor), sizeMode,
                      layoutOnResize);
}

void IGraphics::AttachCornerResizer(ICornerResizerControl* pControl, EUIResizerMode sizeMode, bool layoutOnResize) {
  // A null control leaves the old resizer, mode and layout flag unchanged.
  if (!pControl) return;
  // The capture is cleared before reset deletes the old resizer, so no pointer to freed memory is
  // left. The resizer lives outside mControls, so it is never counted by NControls or returned by
  // GetMouseControlIdx.
  if (mMouseCapture == mCornerResizer.get()) mMouseCapture = nullptr;
  mCornerResizer.reset(pControl);
  mGUISizeMode = sizeMode;
  mLayoutOnResize = layoutOnResize;
  mResizerOver = false;
  pControl->SetGraphics(this);
  pControl->OnAttached();
  pControl->OnRescale();
  pControl->SetDirty(false);
}

IControl* IGraphics::GetControl(int idx) const {
  // Out-of-range indices, -1 among them, give null, so callers may pass mMouseOverIdx without
  // checking it.
  return (idx >= 0 && idx < NControls()) ? mControls[idx].get() : nullptr;
}

int IGraphics::GetControlIdx(const IControl* pControl) const {
  for (int i = 0; i < NControls(); ++i)
    if (mControls[i].get() == pControl) return i;
  return -1;
}

IControl* IGraphics::GetControlWithTag(int ctrlTag) const {
  // kNoTag never matches. With duplicate tags, the earliest attached control wins.
  if (ctrlTag == kNoTag) return nullptr;
  for (const auto& c : mControls)
    if (c->GetTag() == ctrlTag) return c.get();
  return nullptr;
}

void IGraphics::RemoveAllControls() {
  // The field is cancelled while its control still exists, because cancelling marks that control
  // dirty. The capture and hover state are cleared before the controls are destroyed.
  CancelTextEntry();
  mMouseCapture = nullptr;
  mMouseOverIdx = -1;
  mResizerOver = false;
  mControls.clear();
  mCornerResizer.reset();
  mHasBackground = false;
}

void IGraphics::DisableControl(int paramIdx, bool disable) {
  for (auto& c : mControls)
    if (c->LinkedToParam(paramIdx) > kNoValIdx) c->SetDisabled(disable);
}

void IGraphics::SetAllControlsDirty() {
  for (auto& c : mControls) c->SetDirty(false);
  if (mCornerResizer) mCornerResizer->SetDirty(false);
}

// ---------------------------------------------------------------------------------------------------------
// Edits from controls

void IGraphics::SendControlValue(IControl& control, int valIdx) {
  const int paramIdx = control.GetParamIdx(valIdx);
  // Controls not bound to a parameter send nothing and sync no other control.
  if (paramIdx <= kNoParameter) return;
  const double value = control.GetValue(valIdx);
  // Other controls showing the same parameter follow without sending it again.
  for (auto& c : mControls) {
    if (c.get() == &control) continue;
    const int other = c->LinkedToParam(paramIdx);
    // Only controls whose value differs are set. The sender is skipped, and the values are
    // compared with exact double equality.
    if (other > kNoValIdx && c->GetValue(other) != value) {
      c->SetValue(value, other);
      c->SetValueChanged();
    }
  }
  mDelegate.SendParameterValueFromUI(paramIdx, value);
}

void IGraphics::BeginGesture(IControl& control) {
  // One begin is sent per bound value slot, so a control with several slots can begin several
  // parameters.
  for (int v = 0; v < control.NVals(); ++v)
    if (control.GetParamIdx(v) > kNoParameter) mDelegate.BeginInformHostOfParamChangeFromUI(control.GetParamIdx(v));
}

void IGraphics::EndGesture(IControl& control) {
  for (int v = 0; v < control.NVals(); ++v)
    if (control.GetParamIdx(v) > kNoParameter) mDelegate.EndInformHostOfParamChangeFromUI(control.GetParamIdx(v));
}

// ---------------------------------------------------------------------------------------------------------
// Pointer dispatch

int IGraphics::GetMouseControlIdx(float x, float y, bool mouseOver) const {
  // The background is skipped only for hovering; presses can still land on it. Searching from the
  // end makes the last attached control win where controls overlap.
  const int lowest = (mouseOver && mHasBackground) ? 1 : 0;
  for (int i = NControls() - 1; i >= lowest; --i) {
    const IControl& c = *mControls[i];
    if (c.IsHidden() || c.IsDisabled() || c.GetIgnoreMouse()) continue;
    if (c.IsHit(x, y)) return i;
  }
  return -1;
}

void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod) {
  if (TextEntryIsOpen()) {
    // A press inside the open field belongs to the field. A press outside it commits the typed
    // text before the press is handled.
    if (mTextEntryRect.Contains(x, y)) return;
    CommitTextEntry();
  }
  ReleaseMouseCapture();
  // The press point is recorded before the resizer check, because a scale-mode drag uses it as its
  // origin.
  mMouseDownX = x;
  mMouseDownY = y;
  // The resizer wins over any control beneath it. It takes the capture, but no host gesture is
  // begun.
  if (mCornerResizer && mCornerResizer->IsHit(x, y)) {
    mMouseCapture = mCornerResizer.get();
    mCornerResizer->OnMouseDown(x, y, mod);
    return;
  }
  const int idx = GetMouseControlIdx(x, y, false);
  if (idx < 0) return;
  IControl& c = *mControls[idx];
  const int valIdx = c.GetValIdxForPos(x, y);
  // A press that is not over a particular value falls back to slot 0's parameter.
  const int paramIdx = c.GetParamIdx(valIdx > kNoValIdx ? valIdx : 0);
  // A right press on a bound control opens only the menu: no capture and no gesture. A right press
  // on an unbound control is handled as a normal press.
  if (mod.R && paramIdx > kNoParameter) {
    PopupHostContextMenuForParam(&c, paramIdx, x, y);
    return;
  }
  mMouseCapture = &c;
  BeginGesture(c);
  c.OnMouseDown(x, y, mod);
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod) {
  IControl* c = mMouseCapture;
  if (!c) return;
  c->OnMouseUp(x, y, mod);
  // The gesture ends here only if the control kept its capture through OnMouseUp. If the control
  // released it, ReleaseMouseCapture has already ended the gesture.
  if (mMouseCapture == c && c != mCornerResizer.get()) EndGesture(*c);
  mMouseCapture = nullptr;
  EndDragResize();
}

void IGraphics::EndDragResize() {
  if (!mDragResizing) return;
  mDragResizing = false;
  // Drawn as found during the drag: one full redraw keeps every image at the scale the drag ended at.
  SetAllControlsDirty();
}

void IGraphics::ReleaseMouseCapture() {
  // The resizer never began a gesture, so it is not ended.
  if (mMouseCapture && mMouseCapture != mCornerResizer.get()) EndGesture(*mMouseCapture);
  mMouseCapture = nullptr;
  EndDragResize();
  if (mCursorHidden) HideMouseCursor(false);
}

void IGraphics::OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
  if (mMouseCapture) mMouseCapture->OnMouseDrag(x, y, dX, dY, mod);
}

bool IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
  // While the field is open, a double click inside it is consumed. One outside it is reported as
  // unhandled, and the field stays open, unlike a single press.
  if (TextEntryIsOpen()) return mTextEntryRect.Contains(x, y);
  // A quick second right press is one more request for the host's menu, not a double click on the control.
  if (mod.R) {
    OnMouseDown(x, y, mod);
    return true;
  }
  ReleaseMouseCapture();
  mMouseDownX = x;
  mMouseDownY = y;
  // A double click on the resizer is consumed, and nothing is captured.
  if (mCornerResizer && mCornerResizer->IsHit(x, y)) return true;
  const int idx = GetMouseControlIdx(x, y, false);
  if (idx < 0) return false;
  IControl& c = *mControls[idx];
  mMouseCapture = &c;
  BeginGesture(c);
  c.OnMouseDblClick(x, y, mod);
  return true;
}

bool IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod) {
  if (mCornerResizer) {
    const bool over = mCornerResizer->IsHit(x, y);
    // While over the resizer, the hovered control is told it was left. mResizerOver makes sure the
    // resizer hears OnMouseOut only once when the pointer leaves it.
    if (over) {
      if (mMouseOverIdx >= 0) {
        if (IControl* old = GetControl(mMouseOverIdx)) old->OnMouseOut();
        mMouseOverIdx = -1;
      }
      mResizerOver = true;
      mCornerResizer->OnMouseOver(x, y, mod);
      return true;
    }
    if (mResizerOver) {
      mResizerOver = false;
      mCornerResizer->OnMouseOut();
    }
  }
  // With hover reports off, mMouseOverIdx is left as it was.
  if (!mEnableMouseOver) return false;
  const int idx = GetMouseControlIdx(x, y, true);
  if (idx != mMouseOverIdx) {
    if (IControl* old = GetControl(mMouseOverIdx)) old->OnMouseOut();
    mMouseOverIdx = idx;
  }
  if (IControl* c = GetControl(idx)) {
    c->OnMouseOver(x, y, mod);
    return true;
  }
  return false;
}

void IGraphics::OnMouseOut() {
  // Both the resizer and the hovered control are told that the pointer left the window.
  if (mResizerOver && mCornerResizer) mCornerResizer->OnMouseOut();
  mResizerOver = false;
  if (IControl* old = GetControl(mMouseOverIdx)) old->OnMouseOut();
  mMouseOverIdx = -1;
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float delta) {
  // Wheel input is ignored while the field is open. Otherwise each wheel step is one complete
  // begin and end around the control's handling.
  if (TextEntryIsOpen()) return;
  const int idx = GetMouseControlIdx(x, y, false);
  if (idx < 0) return;
  IControl& c = *mControls[idx];
  BeginGesture(c);
  c.OnMouseWheel(x, y, mod, delta);
  EndGesture(c);
}

ECursor IGraphics::SetMouseCursor(ECursor cursor) {
  const ECursor prev = mCursor;
  mCursor = cursor;
  // The platform is told on every call, even when the shape is unchanged.
  SetPlatformCursor(cursor);
  return prev;
}

void IGraphics::HideMouseCursor(bool hide, bool lock) {
  // Repeated calls with the same state do not reach the platform.
  if (mCursorHidden == hide) return;
  mCursorHidden = hide;
  HidePlatformCursor(hide, lock);
}

void IGraphics::PopupHostContextMenuForParam(IControl* pControl, int paramIdx, float x, float y) {
  (void)pControl;
  // Hosts place the menu in the window's pixels: editor units times draw scale times screen scale.
  const float s = GetTotalScale();
  // A press at (100.4, 50) at draw scale 1.5 and screen scale 2 gives s = 3, so the menu goes to
  // (301, 150).
  mDelegate.PopupHostContextMenuForParam(paramIdx, static_cast<int>(std::lround(x * s)),
                                         static_cast<int>(std::lround(y * s)));
}

// ---------------------------------------------------------------------------------------------------------
// Value entry

void IGraphics::PromptUserInput(IControl& control, const IRECT& bounds, int valIdx) {
  // Negative slots fall back to 0. Without a parameter, no field opens, and any field already open
  // stays as it was.
  if (valIdx <= kNoValIdx) valIdx = 0;
  const IParam* param = control.GetParam(valIdx);
  if (!param) return;
  CancelTextEntry();
  std::string display;
  // The display value as the plug-in shows it, without the unit, which the reader would not take back.
  param->GetDisplay(param->FromNormalized(control.GetValue(valIdx)), false, display, true);
  mTextEntryControl = &control;
  mTextEntryValIdx = valIdx;
  // The field has a fixed size, so it can stick out of bounds that are smaller than it.
  mTextEntryRect = bounds.GetCentredInside(kTextEntryWidth, kTextEntryHeight);
  // The style is a copy: later changes to the control's text style do not reach the open field.
  mTextEntryStyle = control.GetText();
  mTextEntry.reset(new ITextEntry(display));
  UpdateTextEntryDirty();
}

std::string IGraphics::GetTextEntryString() const { return mTextEntry ? mTextEntry->GetText() : std::string(); }

bool IGraphics::OnTextEntryChar(int codepoint) {
  // False lets the platform route input elsewhere when no field is open.
  if (!mTextEntry) return false;
  mTextEntry->Char(codepoint);
  UpdateTextEntryDirty();
  return true;
}

bool IGraphics::OnTextEntryKey(ETextEntryKey key, bool shift) {
  if (!mTextEntry) return false;
  switch (key) {
    // Return and Escape close the field and return before the redraw below; CancelTextEntry
    // already marks the area.
    case kKeyReturn: CommitTextEntry(); return true;
    case kKeyEscape: CancelTextEntry(); return true;
    case kKeyLeft: mTextEntry->Key(ITextEntry::kLeft, shift); break;
    case kKeyRight: mTextEntry->Key(ITextEntry::kRight, shift); break;
    case kKeyHome: mTextEntry->Key(ITextEntry::kHome, shift); break;
    case kKeyEnd: mTextEntry->Key(ITextEntry::kEnd, shift); break;
    case kKeyBackspace: mTextEntry->Key(ITextEntry::kBackspace); break;
    case kKeyDelete: mTextEntry->Key(ITextEntry::kDelete); break;
  }
  UpdateTextEntryDirty();
  return true;
}

void IGraphics::CommitTextEntry() {
  if (!mTextEntry) return;
  // The text is copied first, because SetControlValueAfterTextEdit cancels the field and destroys
  // mTextEntry.
  const std::string text = mTextEntry->GetText();
  SetControlValueAfterTextEdit(text.c_str());
}

void IGraphics::CancelTextEntry() {
  if (!mTextEntryControl) return;
  // The area is marked while the control and rect are still known, so the closed field's pixels
  // get repainted.
  UpdateTextEntryDirty();
  mTextEntry.reset();
  mTextEntryControl = nullptr;
}

void IGraphics::SetControlValueAfterTextEdit(const char* str) {
  IControl* c = mTextEntryControl;
  if (!c) return;
  // The control and slot are read before CancelTextEntry clears them.
  const int valIdx = mTextEntryValIdx;
  CancelTextEntry();
  const IParam* param = c->GetParam(valIdx);
  double value = 0.0;
  // Unreadable text leaves the value as it was.
  if (!param || !str || !param->StringToValue(str, value) || !std::isfinite(value)) return;
  // The value is in plain units. With a range of 0 to 10, typing 12 sets 10 before normalizing.
  value = std::clamp(value, param->GetMin(), param->GetMax());
  const double normalized = param->ToNormalized(value);
  const int paramIdx = c->GetParamIdx(valIdx);
  // The set is wrapped in a host gesture, so the host sees one discrete edit.
  mDelegate.BeginInformHostOfParamChangeFromUI(paramIdx);
  c->SetValue(normalized, valIdx);
  c->SetDirty(true, valIdx);
  mDelegate.EndInformHostOfParamChangeFromUI(paramIdx);
}

void IGraphics::UpdateTextEntryDirty() {
  // The field lies over the control; redrawing the control's area repaints beneath and over it.
  if (mTextEntryControl) mTextEntryControl->SetDirty(false);
  // The union builds up, so repeated updates of the same field add no new area.
  mDirtyExtra = mDirtyExtra.Union(mTextEntryRect);
}

}  // namespace igraphics
}  // namespace iplug
