// The corner resizer: a small triangle in the editor's bottom-right corner; dragging it resizes the editor
// (draw scale or size, as the context's resizer mode says). Held apart from the control list and tested before
// it. Main thread only.
#pragma once

#include "IControl.h"

namespace iplug {
namespace igraphics {

class ICornerResizerControl : public IControl {
 public:
  // size: the square's side in pixels at draw scale 1; it keeps that on-screen size at any draw scale.
  ICornerResizerControl(const IRECT& graphicsBounds, float size, const IColor& color = COLOR_TRANSLUCENT_GRAY,
                        const IColor& mouseOverColor = COLOR_BLACK, const IColor& dragColor = COLOR_BLACK);

  void Draw(IGraphics& g) override;
  void OnMouseDown(float x, float y, const IMouseMod& mod) override;
  void OnMouseUp(float x, float y, const IMouseMod& mod) override;
  void OnMouseDrag(float x, float y, float dX, float dY, const IMouseMod& mod) override;
  void OnMouseDblClick(float x, float y, const IMouseMod& mod) override { (void)x; (void)y; (void)mod; }
  void OnMouseOver(float x, float y, const IMouseMod& mod) override;
  void OnMouseOut() override;
  // Re-places the square for the context's current size and draw scale.
  void OnRescale() override;

  float GetSize() const { return mSize; }
  bool IsDragging() const { return mDragging; }

 private:
  float mSize;
  IColor mColor, mMouseOverColor, mDragColor;
  bool mDragging = false;
  ECursor mPrevCursor = ECursor::ARROW;
};

}  // namespace igraphics
}  // namespace iplug
