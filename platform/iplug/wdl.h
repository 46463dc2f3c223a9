// Small container stand-ins with the names the framework's interfaces use (pointer list, typed buffer).
// Not thread-safe; used on set-up paths only. Also a growable text buffer for paths and names.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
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

// Growable text, as path and name results of the framework's lookups.
class WDL_String {
 public:
  WDL_String(const char* text = "") { Set(text); }
  const char* Get() const { return mText.c_str(); }
  int GetLength() const { return static_cast<int>(mText.size()); }
  void Set(const char* text) { mText = text ? text : ""; }
  void Append(const char* text) {
    if (text) mText += text;
  }
  void SetFormatted(int maxLen, const char* format, ...) {
    std::string buf(maxLen > 0 ? maxLen + 1 : 1, '\0');
    va_list args;
    va_start(args, format);
    std::vsnprintf(&buf[0], buf.size(), format, args);
    va_end(args);
    mText = buf.c_str();
  }

 private:
  std::string mText;
};
