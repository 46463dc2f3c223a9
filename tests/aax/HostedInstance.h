// The AAX module loaded and registered as a host does it, and one instance made through the registered creation
// procedure, initialised with a recording controller and rendered through the module's render procedure in
// blocks of stereo float audio. For tests that drive the audio path; single-threaded test code.
#pragma once

#include <dlfcn.h>

#include <memory>
#include <string>
#include <vector>

#include "AAX_IEffectParameters.h"
#include "RecordingHost.h"

namespace aaxtest {

// dlopen, ACFStartup and ACFRegisterPlugin; the reverse on destruction.
class RegisteredModule {
 public:
  explicit RegisteredModule(const char* path) {
    mHandle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!mHandle) return;
    auto startup = reinterpret_cast<ACFStartupProc>(dlsym(mHandle, "ACFStartup"));
    auto registerPlugin = reinterpret_cast<ACFRegisterPluginProc>(dlsym(mHandle, "ACFRegisterPlugin"));
    mShutdown = reinterpret_cast<ACFShutdownProc>(dlsym(mHandle, "ACFShutdown"));
    if (!startup || !registerPlugin || !mShutdown || startup(&host.table) != 0) return;
    void* definition = nullptr;
    registered = registerPlugin(&host.table, &definition) == 0 && host.procs.count(0) && host.renderProc;
  }
  ~RegisteredModule() {
    if (mShutdown) mShutdown(&host.table);
    if (mHandle) dlclose(mHandle);
  }
  RegisteredModule(const RegisteredModule&) = delete;
  RegisteredModule& operator=(const RegisteredModule&) = delete;

  RecordingHost host;
  bool registered = false;

 private:
  void* mHandle = nullptr;
  ACFShutdownProc mShutdown = nullptr;
};

class HostedInstance {
 public:
  static constexpr int kRenderFields = 27;
  static constexpr int kPrivateDataField = 23;

  HostedInstance(RecordingHost& host, double sampleRate) : controller(sampleRate) {
    auto create = reinterpret_cast<AAX_CreateEffectParametersProc>(host.procs.at(0));
    params.reset(create());
    mRender = host.renderProc;
    mFields.assign(kRenderFields, nullptr);
    mPlaceholders.assign(kRenderFields, 0);
  }

  // Initialises the instance and fills the private-data fields of its render context.
  AAX_Result Initialize() {
    const AAX_Result result = params->Initialize(&controller.controller);
    for (int field : {4, 5, 6, 24}) ResetPlaceholder(field);
    for (int field = 8; field <= 22; ++field) ResetPlaceholder(field);
    params->ResetFieldData(kPrivateDataField, &mPrivateData, sizeof mPrivateData);
    mFields[kPrivateDataField] = &mPrivateData;
    return result;
  }

  AAX_Result Set(const char* paramID, double normalized) {
    return params->UpdateParameterNormalizedValue(paramID, normalized, AAX_eUpdateSource_Parameter);
  }

  // Renders frames [first, first + n) of the four channel arrays.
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
    mRender(contexts, contexts + 1);
  }

  RecordingController controller;
  std::unique_ptr<AAX_IEffectParameters> params;

 private:
  void ResetPlaceholder(int field) {
    params->ResetFieldData(field, &mPlaceholders[field], 4);
    mFields[field] = &mPlaceholders[field];
  }

  AAX_RenderProc mRender = nullptr;
  std::vector<void*> mFields;
  std::vector<uint32_t> mPlaceholders;
  void* mPrivateData = nullptr;
  float* mInputs[2] = {};
  float* mOutputs[2] = {};
  int32_t mNumSamples = 0;
  int64_t mClock = 0;
};

}  // namespace aaxtest
