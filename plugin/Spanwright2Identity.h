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

struct Identity {
  static constexpr const char* kPluginName = "Spanwright2";
  static constexpr const char* kProductName = "Spanwright2";
  static constexpr const char* kMakerName = "Ombrelune";
  static constexpr const char* kMakerCodeText = "Ombr";
  static constexpr uint32_t kMakerCode = FourCharCode("Ombr");
  static constexpr uint32_t kUniqueId = FourCharCode("auwt");
  static constexpr uint32_t kVendorVersion = PackVersion(1, 0, 5);
  static constexpr const char* kVersionText = "1.0.5";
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

}  // namespace spanwright
