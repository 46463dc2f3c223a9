// PNG decoding into premultiplied pixels in mapped memory (alpha in the top byte, then red, green, blue, each
// colour scaled by alpha as (v * a + 127) / 255). Any thread; nothing is shared between calls.
#pragma once

#include <cstddef>

#include "IGraphicsMemory.h"

namespace iplug {
namespace igraphics {

// The image's size from its header; false when the bytes are no image this toolkit reads.
bool ReadPNGSize(const unsigned char* bytes, size_t size, int& widthPx, int& heightPx);

// The decoded image, empty when it cannot be read. 8-bit RGBA images without interlacing (all of an editor's
// artwork) are inflated straight into the block that then holds their pixels, filtered back row by row in
// place: no buffer beside the pixels. Any other PNG goes through stb_image with the same result.
PixelBuffer DecodePNG(const unsigned char* bytes, size_t size, int& widthPx, int& heightPx);
// The 8-bit RGBA case alone; empty for any other image.
PixelBuffer DecodePlainPNG(const unsigned char* bytes, size_t size, int& widthPx, int& heightPx);

}  // namespace igraphics
}  // namespace iplug
