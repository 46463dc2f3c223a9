// Mapped pixel memory: each block is its own anonymous mapping with a small header in front that records the
// mapping's length; a relaxed counter sums the mapped lengths. Any thread.
#include "IGraphicsMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace iplug {
namespace igraphics {

namespace {

// The header keeps the pixels after it aligned for vector loads.
constexpr size_t kHeaderBytes = 64;

size_t PageBytes() {
  static const size_t page = [] {
    const long p = ::sysconf(_SC_PAGESIZE);
    return p > 0 ? static_cast<size_t>(p) : size_t{4096};
  }();
  return page;
}

// The whole mapping for a block of `bytes`, or 0 when that does not fit in a size_t.
size_t MappingFor(size_t bytes) {
  const size_t page = PageBytes();
  if (bytes > SIZE_MAX - kHeaderBytes - page) return 0;
  return (bytes + kHeaderBytes + page - 1) / page * page;
}

std::atomic<size_t> gInUse{0};

unsigned char* BaseOf(void* block) { return static_cast<unsigned char*>(block) - kHeaderBytes; }

size_t MappedLength(void* block) {
  size_t length = 0;
  std::memcpy(&length, BaseOf(block), sizeof length);
  return length;
}

}  // namespace

void* MapBytes(size_t bytes) {
  const size_t length = MappingFor(bytes);
  if (!length) return nullptr;
  void* base = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  std::memcpy(base, &length, sizeof length);
  gInUse.fetch_add(length, std::memory_order_relaxed);
  return static_cast<unsigned char*>(base) + kHeaderBytes;
}

size_t MappedBytesInUse() { return gInUse.load(std::memory_order_relaxed); }

void* RemapBytes(void* block, size_t bytes) {
  if (!block) return MapBytes(bytes);
  const size_t length = MappingFor(bytes);
  if (!length) return nullptr;
  const size_t old = MappedLength(block);
  if (length == old) return block;
  void* base = ::mremap(BaseOf(block), old, length, MREMAP_MAYMOVE);
  if (base == MAP_FAILED) return nullptr;
  std::memcpy(base, &length, sizeof length);
  gInUse.fetch_add(length, std::memory_order_relaxed);
  gInUse.fetch_sub(old, std::memory_order_relaxed);
  return static_cast<unsigned char*>(base) + kHeaderBytes;
}

void UnmapBytes(void* block) {
  if (!block) return;
  const size_t length = MappedLength(block);
  ::munmap(BaseOf(block), length);
  gInUse.fetch_sub(length, std::memory_order_relaxed);
}

}  // namespace igraphics
}  // namespace iplug
