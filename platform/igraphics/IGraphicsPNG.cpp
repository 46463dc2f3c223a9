// PNG decoding into premultiplied pixels in mapped memory. Any thread; nothing is shared between calls.
#include "IGraphicsPNG.h"

#include <emmintrin.h>
#include <stb_image.h>

#include <sys/mman.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <thread>
#include <vector>

#include "IGraphicsBitmap.h"

namespace iplug {
namespace igraphics {

namespace {

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// The pages of a large fresh block made present by a few helper threads while the caller writes it from the
// start: the system's page faults, which cost as much as the inflating itself here, are taken in parallel.
// Present pages keep what was written to them. Joined when the object goes; without threads, or on a system
// that cannot populate, the pages come in as they are written.
class Prefault {
 public:
  Prefault(void* block, size_t bytes) {
    if (bytes < kLarge) return;
    // Whole pages inside the block; its first bytes share a page with the block's header.
    const uintptr_t page = 4096, begin = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(page - 1);
    for (int k = 0; k < kHelpers; ++k)
      mStarted[k] = StartWorker(mHelpers[k], [k, begin, end] {
        for (uintptr_t at = begin + k * kChunk; at < end; at += kHelpers * kChunk)
          if (::madvise(reinterpret_cast<void*>(at), std::min<uintptr_t>(uintptr_t{kChunk}, end - at), MADV_POPULATE_WRITE) != 0)
            return;
      });
  }
  ~Prefault() {
    for (int k = 0; k < kHelpers; ++k)
      if (mStarted[k]) mHelpers[k].join();
  }
  Prefault(const Prefault&) = delete;
  Prefault& operator=(const Prefault&) = delete;

 private:
  static constexpr int kHelpers = 2;
  static constexpr size_t kLarge = size_t{4} << 20, kChunk = size_t{256} << 10;
  std::thread mHelpers[kHelpers];
  bool mStarted[kHelpers] = {};
};

// One row's filter undone (4 bytes per pixel, n >= 4): cur from its filtered bytes and the row above (zeros
// above the first). False for a filter type that does not exist.
bool Unfilter(int filter, const unsigned char* __restrict raw, const unsigned char* __restrict prev,
              unsigned char* __restrict cur, size_t n) {
  switch (filter) {
    case 0: std::memcpy(cur, raw, n); return true;
    case 1:
      std::memcpy(cur, raw, 4);
      for (size_t i = 4; i < n; ++i) cur[i] = static_cast<unsigned char>(raw[i] + cur[i - 4]);
      return true;
    case 2: {
      // The usual filter of tall strips, sixteen bytes at a time.
      size_t i = 0;
      for (; i + 16 <= n; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(cur + i),
                         _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(raw + i)),
                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(prev + i))));
      for (; i < n; ++i) cur[i] = static_cast<unsigned char>(raw[i] + prev[i]);
      return true;
    }
    case 3:
      for (size_t i = 0; i < 4; ++i) cur[i] = static_cast<unsigned char>(raw[i] + (prev[i] >> 1));
      for (size_t i = 4; i < n; ++i) cur[i] = static_cast<unsigned char>(raw[i] + ((cur[i - 4] + prev[i]) >> 1));
      return true;
    case 4:
      for (size_t i = 0; i < 4; ++i) cur[i] = static_cast<unsigned char>(raw[i] + prev[i]);
      for (size_t i = 4; i < n; ++i) cur[i] = static_cast<unsigned char>(raw[i] + Paeth(cur[i - 4], prev[i], prev[i - 4]));
      return true;
    default: return false;
  }
}

// A row of straight RGBA bytes as premultiplied pixels: (v * a + 127) / 255 for each colour, computed as
// (t + (t >> 8)) >> 8 with t = v * a + 128, which is the same for every byte pair and free of branches.
void PremultiplyRow(const unsigned char* __restrict rgba, uint32_t* __restrict out, size_t count) {
  for (size_t x = 0; x < count; ++x) {
    const uint32_t r = rgba[4 * x], g = rgba[4 * x + 1], b = rgba[4 * x + 2], a = rgba[4 * x + 3];
    const uint32_t tr = r * a + 128, tg = g * a + 128, tb = b * a + 128;
    out[x] = (a << 24) | (((tr + (tr >> 8)) >> 8) << 16) | (((tg + (tg >> 8)) >> 8) << 8) | ((tb + (tb >> 8)) >> 8);
  }
}

}  // namespace

PixelBuffer DecodePlainPNG(const unsigned char* bytes, size_t size, int& widthPx, int& heightPx) {
  static const unsigned char kSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};
  if (size < 8 + 25 || std::memcmp(bytes, kSignature, 8) != 0) return {};
  uint32_t w = 0, h = 0;
  std::vector<std::pair<const unsigned char*, size_t>> idat;
  size_t idatBytes = 0;
  bool header = false;
  for (size_t pos = 8; pos + 8 <= size;) {
    const uint32_t length = BigEndian32(bytes + pos);
    const unsigned char* type = bytes + pos + 4;
    const unsigned char* data = bytes + pos + 8;
    if (length > size - pos - 8) return {};
    if (std::memcmp(type, "IHDR", 4) == 0) {
      if (header || length != 13) return {};
      w = BigEndian32(data);
      h = BigEndian32(data + 4);
      // bit depth 8, colour type 6 (RGBA), deflate, adaptive filtering, no interlacing
      if (data[8] != 8 || data[9] != 6 || data[10] != 0 || data[11] != 0 || data[12] != 0) return {};
      header = true;
    } else if (!header) {
      return {};
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      idat.emplace_back(data, length);
      idatBytes += length;
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    } else if (!(type[0] & 0x20) && std::memcmp(type, "PLTE", 4) != 0) {
      return {};  // a critical chunk of some other kind
    }
    pos += 12 + size_t{length};
  }
  if (!header || idat.empty() || w == 0 || h == 0 || w > (1u << 24) || h > (1u << 24)) return {};
  const size_t stride = 4 * size_t{w};
  const size_t filtered = (stride + 1) * h;
  if (filtered > INT_MAX || idatBytes > INT_MAX) return {};

  // The compressed stream in one piece; a single chunk is read where it lies.
  const unsigned char* stream = idat.front().first;
  void* joined = nullptr;
  if (idat.size() > 1) {
    joined = MapBytes(idatBytes);
    if (!joined) return {};
    size_t at = 0;
    for (const auto& [p, n] : idat) {
      std::memcpy(static_cast<unsigned char*>(joined) + at, p, n);
      at += n;
    }
    stream = static_cast<const unsigned char*>(joined);
  }
  // Inflated into the block that will hold the pixels: the filtered rows take h bytes more than the pixels.
  void* block = MapBytes(filtered);
  if (!block) {
    UnmapBytes(joined);
    return {};
  }
  PixelBuffer pixels = PixelBuffer::Adopt(block, size_t{w} * h);
  int inflated = -1;
  {
    Prefault prefault(block, filtered);
    inflated = stbi_zlib_decode_buffer(static_cast<char*>(block), static_cast<int>(filtered),
                                       reinterpret_cast<const char*>(stream), static_cast<int>(idatBytes));
  }
  UnmapBytes(joined);
  if (inflated < 0 || static_cast<size_t>(inflated) != filtered) return {};

  // Row y's pixels end before row y + 1's filtered bytes begin, so each row is taken out of the block before
  // its pixels overwrite it.
  std::vector<unsigned char> raw(stride), prev(stride, 0), cur(stride);
  unsigned char* in = static_cast<unsigned char*>(block);
  for (uint32_t y = 0; y < h; ++y) {
    const unsigned char* row = in + y * (stride + 1);
    const int filter = row[0];
    std::memcpy(raw.data(), row + 1, stride);
    if (!Unfilter(filter, raw.data(), prev.data(), cur.data(), stride)) return {};
    PremultiplyRow(cur.data(), pixels.data() + size_t{y} * w, w);
    std::swap(prev, cur);
  }
  widthPx = static_cast<int>(w);
  heightPx = static_cast<int>(h);
  return pixels;
}

bool ReadPNGSize(const unsigned char* bytes, size_t size, int& widthPx, int& heightPx) {
  int comp = 0;
  if (!bytes || size == 0 || size > INT_MAX) return false;
  return stbi_info_from_memory(bytes, static_cast<int>(size), &widthPx, &heightPx, &comp) && widthPx > 0 &&
         heightPx > 0;
}

PixelBuffer DecodePNG(const unsigned char* bytes, size_t size, int& widthPx, int& heightPx) {
  if (!bytes || size == 0 || size > INT_MAX) return {};
  PixelBuffer pixels = DecodePlainPNG(bytes, size, widthPx, heightPx);
  if (!pixels.empty()) return pixels;
  int comp = 0, w = 0, h = 0;
  // stb's blocks are mapped ones too (IGraphicsStb.cpp): its RGBA bytes become the pixels in place.
  unsigned char* rgba = stbi_load_from_memory(bytes, static_cast<int>(size), &w, &h, &comp, 4);
  if (!rgba) return {};
  const size_t count = static_cast<size_t>(w) * h;
  // Each pixel is read whole before its four bytes are written back.
  std::vector<unsigned char> row(4 * static_cast<size_t>(w));
  for (int y = 0; y < h; ++y) {
    unsigned char* at = rgba + 4 * static_cast<size_t>(y) * w;
    std::memcpy(row.data(), at, row.size());
    PremultiplyRow(row.data(), reinterpret_cast<uint32_t*>(at), static_cast<size_t>(w));
  }
  widthPx = w;
  heightPx = h;
  return PixelBuffer::Adopt(rgba, count);
}

}  // namespace igraphics
}  // namespace iplug
