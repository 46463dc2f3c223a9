// Plug-in identity as the framework keeps it, saved state (the parameter values) and presets.
// State and presets are handled on the main thread; the identity is read-only after construction.
#pragma once

#include <string>
#include <vector>

#include "IGEditorDelegate.h"
#include "IPlugStructs.h"

namespace iplug {

// Which host interface an instance is running under.
enum EAPI { kAPIHeadless = 0, kAPIVST3 = 1, kAPIAAX = 2 };

class IPluginBase : public igraphics::IGEditorDelegate {
 public:
  IPluginBase(int nParams, int nPresets);

  const char* GetPluginName() const { return mPluginName.c_str(); }
  const char* GetProductName() const { return mProductName.c_str(); }
  const char* GetMfrName() const { return mMfrName.c_str(); }
  const char* GetBundleID() const { return mBundleID.c_str(); }
  int GetUniqueID() const { return mUniqueID; }
  int GetMfrID() const { return mMfrID; }
  // The packed version (major << 16 | minor << 8 | patch), or as decimal digits when asked.
  int GetPluginVersion(bool decimal) const;
  void GetPluginVersionStr(std::string& str) const;
  EAPI GetAPI() const { return mAPI; }
  bool DoesStateChunks() const { return mStateChunks; }

  // Saved state: the parameter values as little-endian doubles in index order.
  bool SerializeParams(IByteChunk& chunk) const;
  // Reads the values back from startPos, snaps and clamps them and resets every parameter (source: preset
  // recall). A chunk that is too short or holds a value that is not finite changes nothing: returns -1.
  int UnserializeParams(const IByteChunk& chunk, int startPos);
  virtual bool SerializeState(IByteChunk& chunk) const { return SerializeParams(chunk); }
  virtual int UnserializeState(const IByteChunk& chunk, int startPos) { return UnserializeParams(chunk, startPos); }
  // Size in bytes of the serialised parameters.
  int ParamsStateSize() const { return NParams() * 8; }

  // Presets
  int NPresets() const { return static_cast<int>(mPresets.size()); }
  const char* GetPresetName(int idx) const;
  const IPreset* GetPreset(int idx) const { return (idx >= 0 && idx < NPresets()) ? &mPresets[idx] : nullptr; }
  int GetCurrentPresetIdx() const { return mCurrentPresetIdx; }
  // Fills the first nPresets unused slots with the current state under the given name.
  void MakeDefaultPreset(const char* name = nullptr, int nPresets = 1);
  // Recalls a preset's state; false when the slot is empty or out of range.
  bool RestorePreset(int idx);

 protected:
  std::string mPluginName, mProductName, mMfrName, mBundleID;
  int mUniqueID = 0;
  int mMfrID = 0;
  int mVersion = 0;
  bool mStateChunks = false;
  EAPI mAPI = kAPIHeadless;

 private:
  std::vector<IPreset> mPresets;
  int mCurrentPresetIdx = 0;
};

}  // namespace iplug
