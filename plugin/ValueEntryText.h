// How large the value-entry field's text is next to the value text that the knobs and the slider draw: a
// quarter larger in the AAX build, the same size in the VST3 build (and the headless one, which stands in for
// it). Chosen by the plug-in interface being built. Main thread (editor events).
#pragma once

#include "IControl.h"

namespace spanwright {

#if defined(SPANWRIGHT_API_AAX)
constexpr double kValueEntryTextScale = 1.25;
#else
constexpr double kValueEntryTextScale = 1.0;
#endif

// Opens value entry on a control: the field takes the control's value-text style at the entry size, and the
// control goes on drawing at its own size.
inline void PromptValueEntry(iplug::igraphics::IControl& control, int valIdx) {
  const iplug::igraphics::IText valueText = control.GetText();
  iplug::igraphics::IText entryText = valueText;
  entryText.mSize = static_cast<float>(static_cast<double>(valueText.mSize) * kValueEntryTextScale);
  control.SetText(entryText);
  control.PromptUserInput(valIdx);
  control.SetText(valueText);
}

}  // namespace spanwright
