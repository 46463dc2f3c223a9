// A test host's own global allocation functions, which a loaded module binds to as well: while a call runs on
// the test thread, every allocation is counted, or made to fail. Replacing them is one definition per program:
// include this header in one source file of a test program only. The watch is per thread.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace testsupport {

enum class Watch { kOff, kCount, kFail };
inline thread_local Watch tWatch = Watch::kOff;
inline std::atomic<int> gWatchedAllocations{0};

inline void* WatchedAllocate(std::size_t size) {
  if (tWatch == Watch::kFail) throw std::bad_alloc();
  if (tWatch == Watch::kCount) ++gWatchedAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

// Counts the allocations made by one call on this thread.
template <class F>
int AllocationsDuring(F&& call) {
  gWatchedAllocations = 0;
  tWatch = Watch::kCount;
  call();
  tWatch = Watch::kOff;
  return gWatchedAllocations.load();
}

// Runs one call with every allocation on this thread failing; true when an exception came out of it.
template <class F>
bool EscapesWithoutMemory(F&& call) {
  bool escaped = false;
  tWatch = Watch::kFail;
  try {
    call();
  } catch (...) {
    escaped = true;
  }
  tWatch = Watch::kOff;
  return escaped;
}

}  // namespace testsupport

void* operator new(std::size_t size) { return testsupport::WatchedAllocate(size); }
void* operator new[](std::size_t size) { return testsupport::WatchedAllocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
