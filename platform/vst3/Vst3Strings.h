// Text conversion between the framework's UTF-8 strings and the UTF-16 fields of the VST3 records.
// Pure functions: safe from any thread; none allocates except Utf16ToUtf8.
#pragma once

#include <string>

#include "Vst3Interfaces.h"

namespace Steinberg {

// Copies UTF-8 text into a UTF-16 field of dstUnits code units, cut at a whole character so that the field
// always ends in a zero unit; the rest of the field is zeroed. Malformed bytes become U+FFFD.
void CopyUtf8ToUtf16(char16* dst, int dstUnits, const char* src);

// Copies 8-bit text into a field of dstBytes bytes, zero-filling the rest; at least one zero byte remains.
void CopyAscii(char8* dst, int dstBytes, const char* src);

// UTF-16 text (up to the first zero unit or maxUnits) as UTF-8; unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const char16* src, int maxUnits);

}  // namespace Steinberg
