// A word-sized value shared between the audio thread and the main thread without a lock: every read and write
// is a whole relaxed atomic access. Reads as the plain value, so the processing code stays readable.
#pragma once

#include <atomic>

namespace spanwright {

template <class T>
class Shared {
 public:
  static_assert(std::atomic<T>::is_always_lock_free, "shared values must be lock-free");
  static_assert(sizeof(T) <= sizeof(void*), "shared values must be word-sized");

  constexpr Shared(T value = T()) : mValue(value) {}
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  T load() const { return mValue.load(std::memory_order_relaxed); }
  void store(T value) { mValue.store(value, std::memory_order_relaxed); }
  operator T() const { return load(); }
  Shared& operator=(T value) {
    store(value);
    return *this;
  }

 private:
  std::atomic<T> mValue;
};

}  // namespace spanwright
