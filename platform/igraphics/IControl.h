// The base of every editor control: where it draws and takes the pointer, its values (normalised 0..1) and
// their parameter bindings, tag and group, disabled (greyed) state, text style and the default pointer
// handling. Also IBitmapBase, the frame choice shared by the bitmap controls. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "IGraphicsBitmap.h"
#include "IGraphicsStructs.h"

namespace iplug {
class IParam;
namespace igraphics {

class IGraphics;
class IGEditorDelegate;

class IControl {
 public:
  // A control with one value, bound to paramIdx (or to none).
  explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter);
  // A control with one value per parameter index given.
  IControl(const IRECT& bounds, const std::vector<int>& params);
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  virtual void Draw(IGraphics& g) = 0;

  // Pointer handlers; x and y are in editor units.
  virtual void OnMouseDown(float x, float y, const IMouseMod& mod);
  virtual void OnMouseUp(float x, float y, const IMouseMod& mod) { (void)x; (void)y; (void)mod; }
  virtual void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) {
    (void)x; (void)y; (void)dX; (void)dY; (void)mod;
  }
  // A control that does nothing special with a double click takes it as another press.
  virtual void OnMouseDblClick(float x, float y, const IMouseMod& mod) { OnMouseDown(x, y, mod); }
  virtual void OnMouseWheel(float x, float y, const IMouseMod& mod, float d) { (void)x; (void)y; (void)mod; (void)d; }
  // Hovering: flags the pointer as over the control and redraws it; leaving redraws only if the flag was set.
  virtual void OnMouseOver(float x, float y, const IMouseMod& mod);
  virtual void OnMouseOut();

  // Set-up hooks: attached to a context; bounds changed; the context's scale changed.
  virtual void OnAttached() {}
  virtual void OnResize() {}
  virtual void OnRescale() {}

  virtual bool IsHit(float x, float y) const { return mTargetRECT.Contains(x, y); }
  // Which value a pointer position addresses: 0 for a control with one value.
  virtual int GetValIdxForPos(float x, float y) const;
  // Puts the value(s) back to the parameter defaults and sends them to the plug-in.
  virtual void SetValueToDefault(int valIdx = kNoValIdx);
  // Maps the pointer in bounds to a value (0.001 resolution), limits it to lo..hi, sets and sends it.
  virtual void SnapToMouse(float x, float y, EDirection direction, const IRECT& bounds, int valIdx = kNoValIdx,
                           double lo = 0.0, double hi = 1.0);

  // Values
  int NVals() const { return static_cast<int>(mVals.size()); }
  double GetValue(int valIdx = 0) const;
  void SetValue(double value, int valIdx = 0);  // kNoValIdx sets every value
  // From the plug-in: ignored while the pointer holds the control; redraws only when the value changes.
  virtual void SetValueFromDelegate(double value, int valIdx = 0);
  // From a gesture or the value entry: sets, redraws and sends to the plug-in when it changes.
  virtual void SetValueFromUserInput(double value, int valIdx = 0);

  // Parameter binding
  int GetParamIdx(int valIdx = 0) const;
  void SetParamIdx(int paramIdx, int valIdx = 0);
  const IParam* GetParam(int valIdx = 0) const;
  // The value index bound to paramIdx, or -1 when none is.
  int LinkedToParam(int paramIdx) const;

  // Geometry: bounds are where it draws and is redrawn; the target rectangle takes the pointer.
  const IRECT& GetRECT() const { return mRECT; }
  // Everything the control paints lies in this area: a change redraws it, and drawing is clipped to it.
  // The bounds, unless a control paints beyond them.
  virtual IRECT GetDrawnRECT() const { return mRECT; }
  const IRECT& GetTargetRECT() const { return mTargetRECT; }
  void SetRECT(const IRECT& bounds) { mRECT = bounds; }
  void SetTargetRECT(const IRECT& bounds) { mTargetRECT = bounds; }
  void SetTargetAndDrawRECTs(const IRECT& bounds) { mRECT = mTargetRECT = bounds; }

  // Identification
  int GetTag() const { return mTag; }
  const char* GetGroup() const { return mGroup.c_str(); }
  void SetTag(int tag) { mTag = tag; }
  void SetGroup(const char* group) { mGroup = group ? group : ""; }

  // Disabled: greyed (blend weight 0.25) and skipped by the pointer dispatch.
  virtual void SetDisabled(bool disable);
  bool IsDisabled() const { return mDisabled; }
  void Hide(bool hide);
  bool IsHidden() const { return mHide; }
  void SetIgnoreMouse(bool ignore) { mIgnoreMouse = ignore; }
  bool GetIgnoreMouse() const { return mIgnoreMouse; }
  bool GetMouseIsOver() const { return mMouseIsOver; }

  const IText& GetText() const { return mText; }
  void SetText(const IText& text) { mText = text; }
  const IBlend& GetBlend() const { return mBlend; }
  void SetBlend(const IBlend& blend) { mBlend = blend; }

  // Value entry for the value at valIdx; does nothing while prompting is disabled (the default).
  void PromptUserInput(int valIdx = 0);
  void DisablePrompt(bool disable) { mDisablePrompt = disable; }
  bool GetPromptDisabled() const { return mDisablePrompt; }

  // Without triggerAction: redraw at the next frame. With it, the value(s) (kNoValIdx: all) changed: they go to
  // the plug-in as an edit, and the control is redrawn if it now looks different (SetValueChanged).
  void SetDirty(bool triggerAction = true, int valIdx = kNoValIdx);
  // A value changed: redrawn at the next frame only if what the control would draw differs from its last
  // drawing, so that values too close to show a difference cost no redraw.
  void SetValueChanged() { mValueChanged = true; }
  bool IsDirty() const { return mDirty || (mValueChanged && LooksChanged()); }
  void ClearDirty() { mDirty = mValueChanged = false; }

  void SetGraphics(IGraphics* pGraphics) { mGraphics = pGraphics; }
  IGraphics* GetUI() const { return mGraphics; }
  IGEditorDelegate* GetDelegate() const;

 protected:
  // Whether drawing now would differ from the control's last drawing; asked only after a value changed.
  // Controls that know what their values show answer it; any other control redraws on every change.
  virtual bool LooksChanged() const { return true; }

  IGraphics* mGraphics = nullptr;
  IRECT mRECT;
  IRECT mTargetRECT;
  IText mText;
  IBlend mBlend;
  bool mDisablePrompt = true;  // set on every new control
  bool mMouseIsOver = false;

 private:
  struct Val {
    int paramIdx = kNoParameter;
    double value = 0.0;
  };
  std::vector<Val> mVals;
  int mTag = kNoTag;
  std::string mGroup;
  bool mDisabled = false;
  bool mHide = false;
  bool mIgnoreMouse = false;
  bool mDirty = true;
  bool mValueChanged = false;
};

// Bitmap drawing shared by the bitmap controls: the frame that shows a value.
class IBitmapBase {
 public:
  explicit IBitmapBase(const IBitmap& bitmap) : mBitmap(bitmap) {}
  virtual ~IBitmapBase() = default;

  // Frame for a normalised value, counted from 1: int((N - 1) * v + 0.5) + 1, limited to 1..N.
  static int FrameForValue(double value, int nFrames);
  // Draws the frame for the control's value into its bounds with its blend.
  void DrawBitmap(IGraphics& g, const IControl& control);
  const IBitmap& GetBitmap() const { return mBitmap; }

 protected:
  // Whether the control's value now shows another frame than the one drawn last.
  bool FrameChanged(const IControl& control) const {
    return FrameForValue(control.GetValue(0), mBitmap.N()) != mDrawnFrame;
  }
  // Swaps in the image that suits the context's screen scale.
  void RescaleBitmap(IGraphics& g);

  IBitmap mBitmap;
  int mDrawnFrame = 0;  // none yet
};

}  // namespace igraphics
}  // namespace iplug
