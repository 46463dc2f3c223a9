// The stb implementations the toolkit uses, compiled once here from the system's stb headers: PNG decoding
// (stb_image), PNG writing for snapshots (stb_image_write) and font rasterising (stb_truetype). Built into the
// plug-in itself, so it needs no stb library at run time. The image decoder allocates mapped blocks of its own
// (IGraphicsMemory.h): its buffers are as large as the images and must not stay resident in the host's heap.
// Thread-safe as stb is (no shared state used).
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wtype-limits"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-qual"
#endif

#include "IGraphicsMemory.h"

#define STBI_ONLY_PNG
#define STBI_MALLOC(bytes) iplug::igraphics::MapBytes(bytes)
#define STBI_REALLOC(block, bytes) iplug::igraphics::RemapBytes(block, bytes)
#define STBI_FREE(block) iplug::igraphics::UnmapBytes(block)
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
