// The built AAX module loaded as a host loads it (dlopen), registered once with a recording host, and one
// instance made through the creation procedure it hands over, with a render context of its own. Test code on
// one thread.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AAX_IEffectParameters.h"
#include "RecordingHost.h"

namespace aaxtest {

class LoadedModule {
 public:
  LoadedModule() {
    mHandle = dlopen(SPANWRIGHT_AAX_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!mHandle) return;
    auto startup = reinterpret_cast<ACFStartupProc>(dlsym(mHandle, "ACFStartup"));
    auto registerPlugin = reinterpret_cast<ACFRegisterPluginProc>(dlsym(mHandle, "ACFRegisterPlugin"));
    shutdown = reinterpret_cast<ACFShutdownProc>(dlsym(mHandle, "ACFShutdown"));
    if (!startup || !registerPlugin || !shutdown || startup(&host.table) != 0) return;
    void* definition = nullptr;
    registered = registerPlugin(&host.table, &definition) == 0;
  }
  ~LoadedModule() {
    if (!mHandle) return;
    if (shutdown) shutdown(&host.table);
    dlclose(mHandle);
  }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  bool Ready() const { return mHandle && registered; }

  RecordingHost host;
  ACFShutdownProc shutdown = nullptr;
  bool registered = false;

 private:
  void* mHandle = nullptr;
};

// One instance with its controller and render context.
class LoadedInstance {
 public:
  static constexpr int kRenderFields = 27;
  static constexpr int kPrivateDataField = 23;

  LoadedInstance(RecordingHost& host, double sampleRate) : controller(sampleRate) {
    auto create = reinterpret_cast<AAX_CreateEffectParametersProc>(host.procs.at(0));
    params.reset(create());
    render = host.renderProc;
  }

  AAX_Result Initialize() {
    const AAX_Result result = params->Initialize(&controller.controller);
    fields.assign(kRenderFields, nullptr);
    placeholders.assign(kRenderFields, 0);
    for (int field : {4, 5, 6, 24}) Reset(field);
    for (int field = 8; field <= 22; ++field) Reset(field);
    EXPECT_EQ(params->ResetFieldData(kPrivateDataField, &privateData, sizeof privateData), 0);
    fields[kPrivateDataField] = &privateData;
    return result;
  }

  // One block of stereo audio through the module's render procedure.
  void Render(std::vector<float>& inL, std::vector<float>& inR, std::vector<float>& outL, std::vector<float>& outR) {
    numSamples = static_cast<int32_t>(inL.size());
    outL.assign(inL.size(), 0.0f);
    outR.assign(inR.size(), 0.0f);
    float* inputs[2] = {inL.data(), inR.data()};
    float* outputs[2] = {outL.data(), outR.data()};
    fields[0] = inputs;
    fields[1] = outputs;
    fields[2] = &numSamples;
    fields[3] = &clock;
    void* contexts[1] = {fields.data()};
    render(contexts, contexts + 1);
  }

  RecordingController controller;
  std::unique_ptr<AAX_IEffectParameters> params;
  AAX_RenderProc render = nullptr;

 private:
  void Reset(int field) {
    EXPECT_EQ(params->ResetFieldData(field, &placeholders[field], 4), 0);
    fields[field] = &placeholders[field];
  }

  std::vector<void*> fields;
  std::vector<uint32_t> placeholders;
  void* privateData = nullptr;
  int32_t numSamples = 0;
  int64_t clock = 0;
};

}  // namespace aaxtest
