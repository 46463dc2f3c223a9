// Small container stand-ins with the names the framework's interfaces use (pointer list, typed buffer).
// Not thread-safe; used on set-up paths only.
#pragma once

#include <vector>

template <class T>
class WDL_PtrList {
 public:
  int GetSize() const { return static_cast<int>(mItems.size()); }
  T* Get(int idx) const { return (idx >= 0 && idx < GetSize()) ? mItems[idx] : nullptr; }
  T* Add(T* item) {
    mItems.push_back(item);
    return item;
  }
  // Removes every entry; with deleteItems the list owned them.
  void Empty(bool deleteItems = false) {
    if (deleteItems)
      for (T* item : mItems) delete item;
    mItems.clear();
  }

 private:
  std::vector<T*> mItems;
};

template <class T>
class WDL_TypedBuf {
 public:
  int GetSize() const { return static_cast<int>(mItems.size()); }
  T* Get() { return mItems.data(); }
  void Add(const T& v) { mItems.push_back(v); }
  void Resize(int n) { mItems.resize(n > 0 ? n : 0); }

 private:
  std::vector<T> mItems;
};
