// A class or interface identifier held as its 16 bytes: four 32-bit words, each most significant byte first,
// the layout Linux and macOS hosts compare. Plain value type; safe from any thread.
#pragma once

#include <cstring>

#include "Vst3Interfaces.h"

namespace Steinberg {

class FUID {
 public:
  FUID() { std::memset(mData, 0, sizeof mData); }
  FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) { from4Int(l1, l2, l3, l4); }

  void from4Int(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
    PutWord(0, l1);
    PutWord(4, l2);
    PutWord(8, l3);
    PutWord(12, l4);
  }
  uint32 getLong1() const { return GetWord(0); }
  uint32 getLong2() const { return GetWord(4); }
  uint32 getLong3() const { return GetWord(8); }
  uint32 getLong4() const { return GetWord(12); }

  void toTUID(TUID result) const { std::memcpy(result, mData, sizeof mData); }
  const char8* toTUID() const { return mData; }
  bool operator==(const FUID& other) const { return std::memcmp(mData, other.mData, sizeof mData) == 0; }
  bool operator!=(const FUID& other) const { return !(*this == other); }

 private:
  void PutWord(int at, uint32 word) {
    for (int i = 0; i < 4; ++i) mData[at + i] = static_cast<char8>(static_cast<uint8>(word >> (24 - 8 * i)));
  }
  uint32 GetWord(int at) const {
    uint32 word = 0;
    for (int i = 0; i < 4; ++i) word = (word << 8) | static_cast<uint8>(mData[at + i]);
    return word;
  }

  TUID mData;
};

}  // namespace Steinberg
