// Reads a committed PNG the way the editor's image loader will (stb_image) and keeps what its
// header declares, so tests can check both the pixels and the stored format. Test-only helper.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace artwork_test {

std::vector<unsigned char> ReadFileBytes(const std::string& path);

struct Rgba8 {
  int r = 0, g = 0, b = 0, a = 0;
};

struct PngFile {
  bool decoded = false;
  int width = 0, height = 0;
  int storedChannels = 0;       // channels stb_image found in the file
  int headerBitDepth = 0;       // from the IHDR chunk
  int headerColourType = -1;    // from the IHDR chunk: 6 is RGBA
  std::vector<std::uint8_t> rgba;

  Rgba8 At(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

PngFile LoadPng(const std::string& path);

// Opaque, saturated red: the accent colour of the moving parts.
inline bool IsRed(const Rgba8& p) { return p.a > 160 && p.r > 180 && p.g < 90 && p.b < 90; }

// Opaque and close to white.
inline bool IsWhite(const Rgba8& p) { return p.a > 200 && p.r > 200 && p.g > 200 && p.b > 200; }

}  // namespace artwork_test
