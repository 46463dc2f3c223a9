// Saved state and presets. Main thread.
#include "IPlugPluginBase.h"

#include <cmath>
#include <cstdio>

namespace iplug {

// A negative preset count gives no preset slots.
IPluginBase::IPluginBase(int nParams, int nPresets) : IGEditorDelegate(nParams), mPresets(nPresets > 0 ? nPresets : 0) {}

int IPluginBase::GetPluginVersion(bool decimal) const {
  if (!decimal) return mVersion;
  // The version packs major in bits 16-31, minor in 8-15 and patch in 0-7: 0x00010203 is 1.2.3, or
  // 10203 in decimal form.
  const int major = (mVersion >> 16) & 0xFFFF, minor = (mVersion >> 8) & 0xFF, patch = mVersion & 0xFF;
  return major * 10000 + minor * 100 + patch;
}

void IPluginBase::GetPluginVersionStr(std::string& str) const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d.%d.%d", (mVersion >> 16) & 0xFFFF, (mVersion >> 8) & 0xFF, mVersion & 0xFF);
  str = buf;
}

bool IPluginBase::SerializeParams(IByteChunk& chunk) const {
  // Only the values are written, one double per parameter in index order, with no count; reading
  // them back assumes the same parameter count.
  for (int i = 0; i < NParams(); ++i) chunk.PutDouble(GetParam(i)->Value());
  return true;
}

int IPluginBase::UnserializeParams(const IByteChunk& chunk, int startPos) {
  // Validate everything first so that a damaged project cannot leave half its values applied or put a
  // non-finite value into the audio path.
  std::vector<double> values(NParams());
  int pos = startPos;
  for (int i = 0; i < NParams(); ++i) {
    pos = chunk.GetDouble(values[i], pos);
    if (pos < 0 || !std::isfinite(values[i])) return -1;
  }
  // OnParamReset runs once after every value is set, so each hook sees the whole new set.
  for (int i = 0; i < NParams(); ++i) GetParam(i)->Set(values[i]);
  OnParamReset(kPresetRecall);
  return pos;
}

const char* IPluginBase::GetPresetName(int idx) const {
  const IPreset* preset = GetPreset(idx);
  return preset ? preset->mName.c_str() : "";
}

void IPluginBase::MakeDefaultPreset(const char* name, int nPresets) {
  // Each pass fills the first uninitialised slot with a snapshot of the current state, and stops
  // early when every slot is taken.
  for (int made = 0; made < nPresets; ++made) {
    IPreset* slot = nullptr;
    for (IPreset& preset : mPresets)
      if (!preset.mInitialized) {
        slot = &preset;
        break;
      }
    if (!slot) return;
    slot->mInitialized = true;
    slot->mName = name ? name : "Empty";
    slot->mChunk.Clear();
    SerializeState(slot->mChunk);
  }
}

bool IPluginBase::RestorePreset(int idx) {
  const IPreset* preset = GetPreset(idx);
  if (!preset || !preset->mInitialized) return false;
  if (UnserializeState(preset->mChunk, 0) < 0) return false;
  // The current index changes only when the state was read back successfully.
  mCurrentPresetIdx = idx;
  return true;
}

}  // namespace iplug
