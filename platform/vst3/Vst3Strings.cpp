// Text conversion for the VST3 records. See Vst3Strings.h.
#include "Vst3Strings.h"

#include <algorithm>
#include <cstring>

#include "IPlugUTF8.h"

namespace Steinberg {

using iplug::AppendUtf8;
using iplug::DecodeUtf8;

void CopyUtf8ToUtf16(char16* dst, int dstUnits, const char* src) {
  if (!dst || dstUnits <= 0) return;
  std::memset(dst, 0, sizeof(char16) * static_cast<size_t>(dstUnits));
  if (!src) return;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
  int n = 0;
  while (*s) {
    const char32_t cp = DecodeUtf8(s);
    const int units = cp >= 0x10000 ? 2 : 1;
    // Room is checked before writing, and one unit is always held back for the terminator. With
    // dstUnits 4, a surrogate pair arriving at n 2 needs 4 > 3 units, so the copy stops at the
    // last whole character.
    if (n + units > dstUnits - 1) break;
    if (units == 2) {
      const char32_t v = cp - 0x10000;
      // For U+1F600, v is 0xF600, giving the pair 0xD83D then 0xDE00.
      dst[n++] = static_cast<char16>(0xD800 + (v >> 10));
      dst[n++] = static_cast<char16>(0xDC00 + (v & 0x3FF));
    } else {
      dst[n++] = static_cast<char16>(cp);
    }
  }
}

void CopyAscii(char8* dst, int dstBytes, const char* src) {
  if (!dst || dstBytes <= 0) return;
  std::memset(dst, 0, static_cast<size_t>(dstBytes));
  if (!src) return;
  // The cap of dstBytes - 1 keeps the final byte zero from the memset.
  const size_t n = std::min(std::strlen(src), static_cast<size_t>(dstBytes - 1));
  std::memcpy(dst, src, n);
}

std::string Utf16ToUtf8(const char16* src, int maxUnits) {
  std::string out;
  if (!src) return out;
  for (int i = 0; i < maxUnits && src[i]; ++i) {
    char32_t cp = src[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      // A high surrogate is joined only when its low half lies within maxUnits; otherwise it
      // becomes the replacement on its own.
      if (i + 1 < maxUnits && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
        // 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        cp = 0x10000 + ((cp - 0xD800) << 10) + (src[i + 1] - 0xDC00);
        ++i;
      } else {
        cp = iplug::kUtf8Replacement;
      }
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      cp = iplug::kUtf8Replacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace Steinberg
