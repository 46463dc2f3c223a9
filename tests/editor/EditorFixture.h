// Shared helpers of the editor tests: a headless Spanwright2 whose editor opens the way a host opens it, the
// committed images decoded for pixel comparisons, and pointer gestures in editor units. Test thread only.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "IControls.h"
#include "IGraphics.h"
#include "IKnobControl.h"
#include "ISliderControl.h"
#include "Spanwright2.h"

namespace editor_test {

using iplug::igraphics::IBitmap;
using iplug::igraphics::IColor;
using iplug::igraphics::IControl;
using iplug::igraphics::IGraphics;
using iplug::igraphics::IMouseMod;
using iplug::igraphics::IRECT;

// Where the controls sit in the editor's list, in the order the layout attaches them.
enum ControlIndex {
  kBackgroundIdx = 0,
  kCorrelationMeterIdx,
  kWidthMeterIdx,
  kWidthSliderIdx,
  kSpeedKnobIdx,
  kFrequencyKnobIdx,
  kTrimKnobIdx,
  kLimiterButtonIdx,
  kBassMonoButtonIdx,
  kBypassButtonIdx,
  kNumLayoutControls
};

// A plug-in instance with its editor; the editor opens on demand and closes with the fixture.
class EditorFixture : public ::testing::Test {
 protected:
  EditorFixture() : plug(std::make_unique<Spanwright2>(iplug::InstanceInfo())) {}
  ~EditorFixture() override {
    if (plug) plug->CloseWindow();
  }

  IGraphics& Open();
  void Close() { plug->CloseWindow(); }
  IGraphics& UI() { return *plug->GetUI(); }
  IControl& Control(int idx) { return *UI().GetControl(idx); }
  IKnobControl& Knob(int idx) { return dynamic_cast<IKnobControl&>(Control(idx)); }
  ISliderControl& Slider() { return dynamic_cast<ISliderControl&>(Control(kWidthSliderIdx)); }

  // A parameter set the way a host sets it: the value, then the change hooks.
  void SetParamFromHost(int idx, double value);
  double Param(int idx) { return plug->GetParam(idx)->Value(); }

  // A click (press and release) and a press-drag-release at editor coordinates.
  void Click(float x, float y, const IMouseMod& mod = IMouseMod(true));
  void Press(float x, float y, const IMouseMod& mod = IMouseMod(true)) { UI().OnMouseDown(x, y, mod); }
  void DragBy(float x, float y, float dX, float dY, const IMouseMod& mod = IMouseMod(true)) {
    UI().OnMouseDrag(x + dX, y + dY, dX, dY, mod);
  }
  void Release(float x, float y) { UI().OnMouseUp(x, y, IMouseMod(true)); }

  std::unique_ptr<Spanwright2> plug;
};

// An 8-bit RGBA image decoded from resources/ (the scale-2 files).
struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  IColor At(int x, int y) const {
    const unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return IColor(p[3], p[0], p[1], p[2]);
  }
};
// The image under its plain name ("Knob.png"), decoded once from its "@2x" file.
const Image& ImageAt2x(const std::string& fileName);

// Straight-alpha "over" of src onto an opaque dst, src's opacity scaled by weight.
IColor Over(const IColor& src, const IColor& dst, double weight = 1.0);
// Largest channel difference.
int ColorDistance(const IColor& a, const IColor& b);

}  // namespace editor_test
