// The Spanwright2 plug-in class: configuration, parameter set-up and the framework hooks over the host-free
// processing core. The same source builds the VST3 and the AAX deliverable; the base class is chosen at build
// time. Threads: see Spanwright2Core.h for the processing members; OnIdle and OnParamChangeUI run on the main
// thread.
#pragma once

#include "Spanwright2Core.h"
#include "Spanwright2Identity.h"
#include "Spanwright2Params.h"

#if defined(SPANWRIGHT_API_VST3)
#include "IPlugVST3.h"
using Spanwright2Base = iplug::IPlugVST3;
#elif defined(SPANWRIGHT_API_AAX)
#include "IPlugAAX.h"
using Spanwright2Base = iplug::IPlugAAX;
#else
#include "IPlugHeadless.h"
using Spanwright2Base = iplug::IPlugHeadless;
#endif

class Spanwright2 : public Spanwright2Base {
 public:
  explicit Spanwright2(const iplug::InstanceInfo& info);
  ~Spanwright2() override = default;

  using Spanwright2Base::OnParamChange;  // keep the framework's (index, source, offset) form visible
  void OnParamChange(int paramIdx) override;
  void OnParamChangeUI(int paramIdx, iplug::EParamSource source) override;
  void OnIdle() override;
  void ProcessBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames) override;
  void OnReset() override;
  void OnActivate(bool active) override;

  // The processing state, for the editor code and for tests.
  spanwright::Spanwright2Core& Core() { return mCore; }
  const spanwright::Spanwright2Core& Core() const { return mCore; }

 private:
  void SetUpParameters();

  spanwright::Spanwright2Core mCore;
};
