// The editor's knob: a multi-frame bitmap knob that also draws its parameter's value and unit in a strip at
// its foot, returns to the default on an Alt-click, opens value entry on a double click and ignores hovering.
// Main (user-interface) thread only, from the editor's event dispatch and redraw.
#pragma once

#include <string>

#include "IBKnobControl.h"
#include "IGraphics.h"
#include "IPlugParameter.h"
#include "ValueEntryText.h"

class IKnobControl : public iplug::igraphics::IBKnobControl {
 public:
  IKnobControl(const iplug::igraphics::IRECT& bounds, const iplug::igraphics::IBitmap& bitmap, int paramIdx,
               const iplug::igraphics::IText& text)
      : IBKnobControl(bounds, bitmap, paramIdx, iplug::igraphics::EDirection::Vertical, 4.0) {
    SetText(text);
    // The given rectangle is what it draws in; the pointer area stays one frame centred in it.
    SetRECT(bounds);
    const float frameW = static_cast<float>(mBitmap.FW());
    const float frameH = static_cast<float>(mBitmap.FH());
    mKnobRect = iplug::igraphics::IRECT(bounds.L, bounds.T, bounds.L + frameW, bounds.T + frameH);
    // The value strip overlaps the frame's lower 18 units and reaches 4 below it.
    mValueTextRect =
        iplug::igraphics::IRECT(bounds.L, bounds.T + frameH - 18.f, bounds.L + frameW, bounds.T + frameH + 4.f);
    DisablePrompt(false);
  }

  ~IKnobControl() override = default;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override {
    mMouseDown = true;
    // Taken before an Alt reset: a drag that follows moves on from the value the knob had before the click.
    mMouseDragValue = GetValue(0);
    if (mod.A) SetValueToDefault(GetValIdxForPos(x, y));
  }

  void OnMouseDblClick(float x, float y, const iplug::igraphics::IMouseMod& mod) override {
    (void)mod;
    spanwright::PromptValueEntry(*this, GetValIdxForPos(x, y));
  }

  // No hover state: hovering and leaving redraw nothing.
  void OnMouseOver(float x, float y, const iplug::igraphics::IMouseMod& mod) override {
    (void)x;
    (void)y;
    (void)mod;
  }

  void Draw(iplug::igraphics::IGraphics& g) override {
    // Frame int((N - 1) * v + 0.5) + 1, values outside 0..1 showing the end frames.
    const int frame = FrameForValue(GetValue(0), mBitmap.N());
    mDrawnFrame = frame;
    g.DrawBitmap(mBitmap, mKnobRect, frame, &mBlend);

    mDrawnText = DisplayText();
    // The value stays legible on a greyed knob: no blend.
    if (!mDrawnText.empty()) g.DrawText(mText, mDrawnText.c_str(), mValueTextRect, nullptr);
  }

  // The frame and the value strip, which reaches below the frame; a text wider than the strip is cut at its
  // ends.
  iplug::igraphics::IRECT GetDrawnRECT() const override { return mRECT.Union(mValueTextRect); }

  const iplug::igraphics::IRECT& GetValueTextRect() const { return mValueTextRect; }
  const iplug::igraphics::IRECT& GetKnobRect() const { return mKnobRect; }

 protected:
  // Another frame or another text than drawn last.
  bool LooksChanged() const override { return FrameChanged(*this) || DisplayText() != mDrawnText; }

 private:
  std::string DisplayText() const {
    std::string display;
    if (const iplug::IParam* param = GetParam(0)) param->GetDisplayWithLabel(display, true);
    return display;
  }

  iplug::igraphics::IRECT mValueTextRect;
  iplug::igraphics::IRECT mKnobRect;
  std::string mDrawnText;
};
