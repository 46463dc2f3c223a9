// The built AAX module as a host loads it: the file opened with dlopen and its entry points, the module started
// and registered once with a recording host, and instances made through the creation procedure it hands over,
// each with a render context of its own. Shared by every test that loads the module; test code on one thread.
#pragma once

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AAX_IEffectParameters.h"
#include "RecordingHost.h"

namespace aaxtest {

// The module file opened and its entry points looked up; nothing called yet.
class ModuleFile {
 public:
  ModuleFile() {
    handle = dlopen(SPANWRIGHT_AAX_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    registerPlugin = reinterpret_cast<ACFRegisterPluginProc>(dlsym(handle, "ACFRegisterPlugin"));
    registerComponent = reinterpret_cast<ACFRegisterComponentProc>(dlsym(handle, "ACFRegisterComponent"));
    getClassFactory = reinterpret_cast<ACFGetClassFactoryProc>(dlsym(handle, "ACFGetClassFactory"));
    canUnloadNow = reinterpret_cast<ACFCanUnloadNowProc>(dlsym(handle, "ACFCanUnloadNow"));
    startup = reinterpret_cast<ACFStartupProc>(dlsym(handle, "ACFStartup"));
    shutdown = reinterpret_cast<ACFShutdownProc>(dlsym(handle, "ACFShutdown"));
    getSDKVersion = reinterpret_cast<ACFGetSDKVersionProc>(dlsym(handle, "ACFGetSDKVersion"));
  }
  ~ModuleFile() {
    if (handle) dlclose(handle);
  }
  ModuleFile(const ModuleFile&) = delete;
  ModuleFile& operator=(const ModuleFile&) = delete;

  void* handle = nullptr;
  ACFRegisterPluginProc registerPlugin = nullptr;
  ACFRegisterComponentProc registerComponent = nullptr;
  ACFGetClassFactoryProc getClassFactory = nullptr;
  ACFCanUnloadNowProc canUnloadNow = nullptr;
  ACFStartupProc startup = nullptr;
  ACFShutdownProc shutdown = nullptr;
  ACFGetSDKVersionProc getSDKVersion = nullptr;
};

// ACFStartup and ACFRegisterPlugin with the recording host; ACFShutdown before the file is closed.
class LoadedModule {
 public:
  LoadedModule() {
    if (!file.handle || !file.startup || !file.registerPlugin || !file.shutdown) return;
    if (file.startup(&host.table) != 0) return;
    mStarted = true;
    void* definition = nullptr;
    registered = file.registerPlugin(&host.table, &definition) == 0 && host.procs.count(0) && host.renderProc;
  }
  ~LoadedModule() {
    if (mStarted) file.shutdown(&host.table);
  }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  bool Ready() const { return registered; }

  ModuleFile file;  // first, so that it is closed last
  RecordingHost host;
  bool registered = false;

 private:
  bool mStarted = false;
};

// One instance with its recording controller and render context.
class LoadedInstance {
 public:
  static constexpr int kRenderFields = 27;
  static constexpr int kPrivateDataField = 23;

  LoadedInstance(RecordingHost& host, double sampleRate) : controller(sampleRate) {
    auto create = reinterpret_cast<AAX_CreateEffectParametersProc>(host.procs.at(0));
    params.reset(create());
    render = host.renderProc;
    mFields.assign(kRenderFields, nullptr);
    mPlaceholders.assign(kRenderFields, 0);
  }

  // Initialises the instance; it fills its own private-data slot, the placeholders are cleared. Gives the
  // instance's result, or, when it took the initialisation, the first field it refused to reset.
  AAX_Result Initialize() {
    const AAX_Result result = params->Initialize(&controller.controller);
    for (int field : {4, 5, 6, 24}) ResetPlaceholder(field);
    for (int field = 8; field <= 22; ++field) ResetPlaceholder(field);
    Refused(params->ResetFieldData(kPrivateDataField, &mPrivateData, sizeof mPrivateData));
    mFields[kPrivateDataField] = &mPrivateData;
    return result != 0 ? result : fieldsResult;
  }

  AAX_Result Set(const char* paramID, double normalized) {
    return params->UpdateParameterNormalizedValue(paramID, normalized, AAX_eUpdateSource_Parameter);
  }

  // The parameter's ID, or "" when the instance has none at that index.
  std::string ParamID(int index) const {
    char id[64] = {};
    return params->GetParameterIDFromIndex(index, id, sizeof id) == 0 ? id : "";
  }

  // One block of n frames of stereo audio through the module's render procedure.
  void Render(const float* inL, const float* inR, float* outL, float* outR, int n) {
    mNumSamples = n;
    mInputs[0] = const_cast<float*>(inL);
    mInputs[1] = const_cast<float*>(inR);
    mOutputs[0] = outL;
    mOutputs[1] = outR;
    mFields[0] = mInputs;
    mFields[1] = mOutputs;
    mFields[2] = &mNumSamples;
    mFields[3] = &mClock;
    void* contexts[1] = {mFields.data()};
    render(contexts, contexts + 1);
  }

  // The same for whole vectors; the outputs start at -1, so a frame the module leaves unwritten shows.
  void Render(std::vector<float>& inL, std::vector<float>& inR, std::vector<float>& outL, std::vector<float>& outR) {
    outL.assign(inL.size(), -1.0f);
    outR.assign(inR.size(), -1.0f);
    Render(inL.data(), inR.data(), outL.data(), outR.data(), static_cast<int>(inL.size()));
  }

  RecordingController controller;
  std::unique_ptr<AAX_IEffectParameters> params;
  AAX_RenderProc render = nullptr;
  // The first refusal of a field reset in Initialize, 0 while every field was taken.
  AAX_Result fieldsResult = 0;

 private:
  void ResetPlaceholder(int field) {
    Refused(params->ResetFieldData(field, &mPlaceholders[field], 4));
    mFields[field] = &mPlaceholders[field];
  }
  void Refused(AAX_Result result) {
    if (fieldsResult == 0) fieldsResult = result;
  }

  std::vector<void*> mFields;
  std::vector<uint32_t> mPlaceholders;
  void* mPrivateData = nullptr;
  float* mInputs[2] = {};
  float* mOutputs[2] = {};
  int32_t mNumSamples = 0;
  int64_t mClock = 0;
};

// The state chunk's bytes: the values as little-endian doubles.
inline std::vector<uint8_t> LittleEndianDoubles(const std::vector<double>& values) {
  std::vector<uint8_t> bytes;
  for (double v : values) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
  }
  return bytes;
}

}  // namespace aaxtest
