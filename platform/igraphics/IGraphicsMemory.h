// Memory for pixels, mapped from the system for each block and given back to it whole when the block goes.
// Decoded images, their drawn copies and the editor's frame are large and come and go with the editor; from the
// host's malloc heap they would stay resident after being freed (once glibc has freed one large mapped block it
// serves blocks of that size from the heap), so they never come from there. The stb decoder allocates through
// the same functions. Any thread: every block belongs to whoever holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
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

// An array of T in a mapped block of its own. Move-only.
template <typename T>
class MappedArray {
 public:
  MappedArray() = default;
  // count zeroed elements; throws std::bad_alloc when no block can be mapped.
  explicit MappedArray(size_t count) {
    if (!count) return;
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    mData = static_cast<T*>(MapBytes(count * sizeof(T)));
    if (!mData) throw std::bad_alloc();
    mSize = count;
  }
  explicit MappedArray(const std::vector<T>& values) : MappedArray(values.size()) {
    if (!values.empty()) std::memcpy(mData, values.data(), values.size() * sizeof(T));
  }
  // Takes over a block from MapBytes that holds at least count elements.
  static MappedArray Adopt(void* block, size_t count) {
    MappedArray array;
    if (!block) return array;
    array.mData = static_cast<T*>(block);
    array.mSize = count;
    return array;
  }
  ~MappedArray() { reset(); }
  MappedArray(MappedArray&& other) noexcept : mData(other.mData), mSize(other.mSize) {
    other.mData = nullptr;
    other.mSize = 0;
  }
  MappedArray& operator=(MappedArray&& other) noexcept {
    if (this != &other) {
      reset();
      std::swap(mData, other.mData);
      std::swap(mSize, other.mSize);
    }
    return *this;
  }
  MappedArray(const MappedArray&) = delete;
  MappedArray& operator=(const MappedArray&) = delete;

  T* data() { return mData; }
  const T* data() const { return mData; }
  size_t size() const { return mSize; }
  bool empty() const { return mSize == 0; }
  T& operator[](size_t i) { return mData[i]; }
  const T& operator[](size_t i) const { return mData[i]; }
  // Keeps the first `count` elements (no more than there are); the block stays as it is.
  void truncate(size_t count) { mSize = count < mSize ? count : mSize; }
  void reset() {
    UnmapBytes(mData);
    mData = nullptr;
    mSize = 0;
  }

 private:
  T* mData = nullptr;
  size_t mSize = 0;
};

// Bytes of a file read whole.
using ByteBuffer = MappedArray<unsigned char>;
// Premultiplied 32-bit pixels.
using PixelBuffer = MappedArray<uint32_t>;

}  // namespace igraphics
}  // namespace iplug
