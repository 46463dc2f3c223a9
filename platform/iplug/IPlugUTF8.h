// UTF-8 decoding and encoding shared by the host interfaces' text records and the editor's value entry.
// Pure functions: safe from any thread.
#pragma once

#include <string>

namespace iplug {

constexpr char32_t kUtf8Replacement = 0xFFFD;

// Decodes one UTF-8 sequence at s and advances s past it. Overlong forms, surrogates, code points past
// U+10FFFF and truncated sequences decode as U+FFFD; a sequence stops at a zero byte.
char32_t DecodeUtf8(const unsigned char*& s);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace iplug
