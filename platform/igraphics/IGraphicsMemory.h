// Memory for pixels, mapped from the system for each block and given back to it whole when the block goes.
// Decoded images, their drawn copies and the editor's frame are large and come and go with the editor; from the
// host's malloc heap they would stay resident after being freed (once glibc has freed one large mapped block it
// serves blocks of that size from the heap), so they never come from there. The stb decoder allocates through
// the same functions. Any thread: every block belongs to whoever holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace iplug {
namespace igraphics {

// A zeroed block of at least `bytes`, or null. Blocks are mapped whole, so even a small one takes a page.
void* MapBytes(size_t bytes);
// The block grown or shrunk to `bytes`, its contents kept up to the smaller size; null (and the old block
// untouched) on failure. A null block is mapped anew.
void* RemapBytes(void* block, size_t bytes);
// Gives the block back to the system; null is ignored.
void UnmapBytes(void* block);
// Bytes of the blocks mapped now, process-wide, whole pages counted (for the measuring tools).
size_t MappedBytesInUse();

// Bytes in a mapped block of their own (a file read whole). Move-only.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  // size bytes, zeroed; throws std::bad_alloc when no block can be mapped.
  explicit ByteBuffer(size_t size);
  ~ByteBuffer() { UnmapBytes(mData); }
  ByteBuffer(ByteBuffer&& other) noexcept : mData(other.mData), mSize(other.mSize) {
    other.mData = nullptr;
    other.mSize = 0;
  }
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;

  unsigned char* data() { return mData; }
  const unsigned char* data() const { return mData; }
  size_t size() const { return mSize; }
  // Keeps the first `size` bytes (no more than there are).
  void truncate(size_t size) { mSize = size < mSize ? size : mSize; }

 private:
  unsigned char* mData = nullptr;
  size_t mSize = 0;
};

// Premultiplied 32-bit pixels in a mapped block of their own. Move-only.
class PixelBuffer {
 public:
  PixelBuffer() = default;
  // count zeroed pixels; throws std::bad_alloc when no block can be mapped.
  explicit PixelBuffer(size_t count);
  explicit PixelBuffer(const std::vector<uint32_t>& pixels);
  // Takes over a block from MapBytes that holds at least count pixels.
  static PixelBuffer Adopt(void* block, size_t count);
  ~PixelBuffer() { reset(); }
  PixelBuffer(PixelBuffer&& other) noexcept : mData(other.mData), mSize(other.mSize) {
    other.mData = nullptr;
    other.mSize = 0;
  }
  PixelBuffer& operator=(PixelBuffer&& other) noexcept;
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;

  uint32_t* data() { return mData; }
  const uint32_t* data() const { return mData; }
  size_t size() const { return mSize; }
  bool empty() const { return mSize == 0; }
  uint32_t& operator[](size_t i) { return mData[i]; }
  const uint32_t& operator[](size_t i) const { return mData[i]; }
  void reset();

 private:
  uint32_t* mData = nullptr;
  size_t mSize = 0;
};

}  // namespace igraphics
}  // namespace iplug
