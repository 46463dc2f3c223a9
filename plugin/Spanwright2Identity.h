// The plug-in's identity: names, codes, version and layout facts that the framework configuration, the VST3
// class information and the AAX description all read from here. Constants only.
#pragma once

#include <cstdint>

namespace spanwright {

// Four characters packed into one 32-bit number, first character in the most significant byte.
constexpr uint32_t FourCharCode(const char (&code)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

// Major in the upper 16 bits, minor in bits 8..15, patch in bits 0..7.
constexpr uint32_t PackVersion(uint32_t major, uint32_t minor, uint32_t patch) {
  return (major << 16) | (minor << 8) | patch;
}

// A version written out as text, "major.minor.patch", made at compile time from the three numbers.
struct VersionText {
  char text[16];
  constexpr operator const char*() const { return text; }  // NOLINT: read wherever a text is wanted
};

constexpr int WriteDecimal(char* out, int at, uint32_t value) {
  char reversed[10] = {};
  int n = 0;
  do {
    reversed[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  while (n > 0) out[at++] = reversed[--n];
  return at;
}

constexpr VersionText MakeVersionText(uint32_t major, uint32_t minor, uint32_t patch) {
  VersionText version{};
  int at = WriteDecimal(version.text, 0, major);
  version.text[at++] = '.';
  at = WriteDecimal(version.text, at, minor);
  version.text[at++] = '.';
  WriteDecimal(version.text, at, patch);
  return version;
}

constexpr bool SameText(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}

struct Identity {
  static constexpr const char* kPluginName = "Spanwright2";
  static constexpr const char* kProductName = "Spanwright2";
  static constexpr const char* kMakerName = "Ombrelune";
  // The maker code as text (the AAX package's vendor name) and packed (identifiers).
  static constexpr char kMakerCodeText[5] = "Ombr";
  static constexpr uint32_t kMakerCode = FourCharCode(kMakerCodeText);
  static constexpr uint32_t kUniqueId = FourCharCode("auwt");
  // The version: these three numbers are its one source. The build reads them from here for the bundle's
  // Info.plist; the packed number and the text follow from them.
  static constexpr uint32_t kVersionMajor = 1;
  static constexpr uint32_t kVersionMinor = 0;
  static constexpr uint32_t kVersionPatch = 5;
  static constexpr uint32_t kVendorVersion = PackVersion(kVersionMajor, kVersionMinor, kVersionPatch);
  static constexpr VersionText kVersionText = MakeVersionText(kVersionMajor, kVersionMinor, kVersionPatch);
  static constexpr const char* kChannelIO = "2-2";
  static constexpr const char* kVst3BundleId = "com.Ombrelune.vst3.Spanwright2";
  static constexpr const char* kAaxEffectId = "com.Ombrelune.aax.Spanwright2";
  static constexpr const char* kMacEditorClassSuffix = "_vSpanwright2_vst3";

  // Editor
  static constexpr int kEditorWidth = 600;
  static constexpr int kEditorHeight = 290;
  static constexpr int kEditorMinWidth = 300;
  static constexpr int kEditorMaxWidth = 1200;
  static constexpr int kEditorMinHeight = 145;
  static constexpr int kEditorMaxHeight = 580;
  static constexpr int kEditorFps = 60;
};

static_assert(Identity::kUniqueId == 0x61757774u, "unique identifier 'auwt'");
static_assert(Identity::kVendorVersion == 0x10005u, "version 1.0.5");
static_assert(SameText(MakeVersionText(10, 200, 3), "10.200.3"), "every digit of each number is written");

}  // namespace spanwright
