// The editor's Width slider: a handle bitmap travelling along a track bitmap that also draws its parameter's
// value and unit in a strip at the foot of the track, returns to the default on an Alt-click, otherwise puts
// the handle's centre under the pointer on a press, opens value entry on a double click and ignores hovering.
// Main (user-interface) thread only, from the editor's event dispatch and redraw.
#pragma once

#include <string>

#include "IBSliderControl.h"
#include "IGraphics.h"
#include "IPlugParameter.h"
#include "ValueEntryText.h"

class ISliderControl : public iplug::igraphics::IBSliderControl {
 public:
  // (x, y): top-left corner of the track; trackLength: the span the pointer reaches, along the direction.
  ISliderControl(float x, float y, float trackLength, const iplug::igraphics::IBitmap& handleBitmap,
                 const iplug::igraphics::IBitmap& trackBitmap, int paramIdx, iplug::igraphics::EDirection direction,
                 double gearing, const iplug::igraphics::IText& text)
      : IBSliderControl(x, y, trackLength, handleBitmap, trackBitmap, paramIdx, direction, gearing) {
    mValueTextRect = iplug::igraphics::IRECT();
    SetText(text);
    // It draws over the whole track picture; the pointer area stays the one the slider base made.
    const float trackW = static_cast<float>(mTrackBitmap.FW());
    const float trackH = static_cast<float>(mTrackBitmap.FH());
    SetRECT(iplug::igraphics::IRECT(x, y, x + trackW, y + trackH));
    mValueTextRect = iplug::igraphics::IRECT(x, y + trackH - 18.f, x + trackW, y + trackH + 4.f);
    DisablePrompt(false);
  }

  ~ISliderControl() override = default;

  void OnMouseDown(float x, float y, const iplug::igraphics::IMouseMod& mod) override {
    mMouseDown = true;
    if (mod.A) {
      SetValueToDefault(GetValIdxForPos(x, y));
    } else {
      // The track shortened by half a handle at both ends, so that the handle's centre lands on the pointer.
      const iplug::igraphics::IRECT& t = mTrackBounds;
      const iplug::igraphics::IRECT reach(static_cast<float>(static_cast<double>(t.L) + mHandleSize / 2.0), t.T,
                                          static_cast<float>(static_cast<double>(t.R) - mHandleSize / 2.0), t.B);
      SnapToMouse(x, y, mDirection, reach, iplug::igraphics::kNoValIdx, 0.0, 1.0);
    }
    // Taken after the reset or the snap: a drag that follows moves on from there.
    mMouseDragValue = GetValue(0);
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
    if (mTrackBitmap.IsValid()) {
      const float trackW = static_cast<float>(mTrackBitmap.FW());
      const float trackH = static_cast<float>(mTrackBitmap.FH());
      const float left = (mRECT.L + mRECT.R) / 2.f - trackW / 2.f;
      const float top = (mRECT.T + mRECT.B) / 2.f - trackH / 2.f;
      g.DrawBitmap(mTrackBitmap, iplug::igraphics::IRECT(left, top, left + trackW, top + trackH), 0, 0, &mBlend);
    }
    g.DrawBitmap(mBitmap, GetHandleBounds(-1.0), 1, &mBlend);

    std::string display;
    if (const iplug::IParam* param = GetParam(0)) param->GetDisplayWithLabel(display, true);
    if (!display.empty()) g.DrawText(mText, display.c_str(), mValueTextRect, nullptr);
  }

  // The track and the value strip, which reaches below the track; a text wider than the strip is cut at its
  // ends.
  iplug::igraphics::IRECT GetDrawnRECT() const override { return mRECT.Union(mValueTextRect); }

  const iplug::igraphics::IRECT& GetValueTextRect() const { return mValueTextRect; }

 private:
  iplug::igraphics::IRECT mValueTextRect;
};
