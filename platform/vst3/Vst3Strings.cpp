// Text conversion for the VST3 records. See Vst3Strings.h.
#include "Vst3Strings.h"

#include <algorithm>
#include <cstring>

namespace Steinberg {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at s; advances s. Overlong forms, surrogates and truncated sequences decode as
// the replacement character.
char32_t DecodeUtf8(const unsigned char*& s) {
  const unsigned char lead = *s++;
  if (lead < 0x80) return lead;
  int extra;
  char32_t cp;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else {
    return kReplacement;
  }
  for (int i = 0; i < extra; ++i) {
    if ((*s & 0xC0) != 0x80) return kReplacement;  // stops at the zero terminator too
    cp = (cp << 6) | (*s++ & 0x3F);
  }
  static const char32_t kMinForLength[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

void CopyUtf8ToUtf16(char16* dst, int dstUnits, const char* src) {
  if (!dst || dstUnits <= 0) return;
  std::memset(dst, 0, sizeof(char16) * static_cast<size_t>(dstUnits));
  if (!src) return;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
  int n = 0;
  while (*s) {
    const char32_t cp = DecodeUtf8(s);
    const int units = cp >= 0x10000 ? 2 : 1;
    if (n + units > dstUnits - 1) break;
    if (units == 2) {
      const char32_t v = cp - 0x10000;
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
  const size_t n = std::min(std::strlen(src), static_cast<size_t>(dstBytes - 1));
  std::memcpy(dst, src, n);
}

std::string Utf16ToUtf8(const char16* src, int maxUnits) {
  std::string out;
  if (!src) return out;
  for (int i = 0; i < maxUnits && src[i]; ++i) {
    char32_t cp = src[i];
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (i + 1 < maxUnits && src[i + 1] >= 0xDC00 && src[i + 1] <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (src[i + 1] - 0xDC00);
        ++i;
      } else {
        cp = kReplacement;
      }
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

}  // namespace Steinberg
