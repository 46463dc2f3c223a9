// Framework records: the configuration a plug-in hands its base, instance information, channel layouts and
// the byte chunk used for state and presets. Built on the main thread; IOConfig is read-only afterwards.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "IPlugConstants.h"

namespace iplug {

// Configuration record: the fields in the order plug-ins fill them.
struct Config {
  int nParams;
  int nPresets;
  const char* channelIOStr;
  const char* pluginName;
  const char* productName;
  const char* mfrName;
  int vendorVersion;
  int uniqueID;
  int mfrID;
  int latency;
  bool plugDoesMidiIn;
  bool plugDoesMidiOut;
  bool plugDoesMPE;
  bool plugDoesChunks;
  int plugType;
  bool plugHasUI;
  int plugWidth;
  int plugHeight;
  int plugMinWidth;
  int plugMaxWidth;
  int plugMinHeight;
  int plugMaxHeight;
  bool plugHostResize;
  const char* bundleID;

  Config(int nParams, int nPresets, const char* channelIOStr, const char* pluginName, const char* productName,
         const char* mfrName, int vendorVersion, int uniqueID, int mfrID, int latency, bool plugDoesMidiIn,
         bool plugDoesMidiOut, bool plugDoesMPE, bool plugDoesChunks, int plugType, bool plugHasUI, int plugWidth,
         int plugHeight, int plugMinWidth, int plugMaxWidth, int plugMinHeight, int plugMaxHeight,
         bool plugHostResize, const char* bundleID)
      : nParams(nParams), nPresets(nPresets), channelIOStr(channelIOStr), pluginName(pluginName),
        productName(productName), mfrName(mfrName), vendorVersion(vendorVersion), uniqueID(uniqueID), mfrID(mfrID),
        latency(latency), plugDoesMidiIn(plugDoesMidiIn), plugDoesMidiOut(plugDoesMidiOut), plugDoesMPE(plugDoesMPE),
        plugDoesChunks(plugDoesChunks), plugType(plugType), plugHasUI(plugHasUI), plugWidth(plugWidth),
        plugHeight(plugHeight), plugMinWidth(plugMinWidth), plugMaxWidth(plugMaxWidth), plugMinHeight(plugMinHeight),
        plugMaxHeight(plugMaxHeight), plugHostResize(plugHostResize), bundleID(bundleID) {}
};

// What the host wrapper knows about the instance it is creating; plug-ins pass it on untouched.
struct InstanceInfo {
  void* hostContext = nullptr;
};

// One bus of a channel configuration.
struct IBusInfo {
  ERoute mDirection = kInput;
  int mNChans = 0;
  std::string mLabel;
};

// One channel configuration: the buses of each direction in bus order.
struct IOConfig {
  std::vector<IBusInfo> mBusInfo[2];

  int NBuses(ERoute direction) const { return static_cast<int>(mBusInfo[direction].size()); }
  const IBusInfo* GetBusInfo(ERoute direction, int busIdx) const {
    return (busIdx >= 0 && busIdx < NBuses(direction)) ? &mBusInfo[direction][busIdx] : nullptr;
  }
  int NChansOnBusSAFE(ERoute direction, int busIdx) const {
    const IBusInfo* bus = GetBusInfo(direction, busIdx);
    return bus ? bus->mNChans : 0;
  }
  int GetTotalNChannels(ERoute direction) const {
    int total = 0;
    for (const IBusInfo& bus : mBusInfo[direction]) total += bus.mNChans;
    return total;
  }
};

// Growable byte buffer for saved state and presets; values are stored little-endian as the host formats expect.
class IByteChunk {
 public:
  int Size() const { return static_cast<int>(mBytes.size()); }
  const uint8_t* GetData() const { return mBytes.data(); }
  void Clear() { mBytes.clear(); }
  void PutBytes(const void* data, int size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    mBytes.insert(mBytes.end(), p, p + size);
  }
  void PutDouble(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    uint8_t le[8];
    for (int i = 0; i < 8; ++i) le[i] = static_cast<uint8_t>(bits >> (8 * i));
    PutBytes(le, 8);
  }
  void PutInt32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    uint8_t le[4];
    for (int i = 0; i < 4; ++i) le[i] = static_cast<uint8_t>(u >> (8 * i));
    PutBytes(le, 4);
  }
  // Readers return the position after the value, or -1 when the chunk is too short.
  int GetDouble(double& v, int pos) const {
    if (pos < 0 || pos + 8 > Size()) return -1;
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<uint64_t>(mBytes[pos + i]) << (8 * i);
    std::memcpy(&v, &bits, sizeof v);
    return pos + 8;
  }
  int GetInt32(int32_t& v, int pos) const {
    if (pos < 0 || pos + 4 > Size()) return -1;
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i) u |= static_cast<uint32_t>(mBytes[pos + i]) << (8 * i);
    v = static_cast<int32_t>(u);
    return pos + 4;
  }

 private:
  std::vector<uint8_t> mBytes;
};

// A preset slot: unused until named and filled.
struct IPreset {
  bool mInitialized = false;
  std::string mName;
  IByteChunk mChunk;
};

}  // namespace iplug
