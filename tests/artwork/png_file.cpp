// PNG loading for the artwork tests: header fields read from the raw bytes, pixels through
// stb_image as the editor decodes them. Test-only helper.
#include "png_file.h"

#include <stb_image.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace artwork_test {

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PngFile LoadPng(const std::string& path) {
  PngFile png;
  const std::vector<unsigned char> bytes = ReadFileBytes(path);
  // Signature (8 bytes), IHDR length and type (8), width (4), height (4), bit depth, colour type.
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() < 33 || !std::equal(kSignature, kSignature + 8, bytes.begin())) return png;
  if (std::string(bytes.begin() + 12, bytes.begin() + 16) != "IHDR") return png;
  png.headerBitDepth = bytes[24];
  png.headerColourType = bytes[25];

  int w = 0, h = 0, channels = 0;
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels) return png;
  png.decoded = true;
  png.width = w;
  png.height = h;
  png.storedChannels = channels;
  png.rgba.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
  stbi_image_free(pixels);
  return png;
}

}  // namespace artwork_test
