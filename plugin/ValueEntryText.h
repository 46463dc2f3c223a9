// How large the value-entry field's text is next to the value text that the knobs and the slider draw.
// The AAX build enlarges it by a quarter (the entry field there sits in a host window that renders text
// smaller); the VST3 build keeps the value text's size. Constants only.
#pragma once

namespace spanwright {

#if defined(SPANWRIGHT_API_AAX)
constexpr double kValueEntryTextScale = 1.25;
#else
constexpr double kValueEntryTextScale = 1.0;
#endif

}  // namespace spanwright
