// How large the value-entry field's text is next to the value text that the knobs and the slider draw: a
// quarter larger in the AAX build, the same size in the VST3 build (and the headless one, which stands in for
// it). Chosen by the plug-in interface being built. Constants only.
#pragma once

namespace spanwright {

#if defined(SPANWRIGHT_API_AAX)
constexpr double kValueEntryTextScale = 1.25;
#else
constexpr double kValueEntryTextScale = 1.0;
#endif

}  // namespace spanwright
