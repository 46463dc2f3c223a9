// A plug-in base with no host interface: the configuration, parameters, state and processing of a real
// wrapper, driven directly by tests, benchmarks and tools. Threads: whoever drives it plays host.
#pragma once

#include "IPlugAPIBase.h"
#include "IPlugProcessor.h"

namespace iplug {

class IPlugHeadless : public IPlugAPIBase, public IPlugProcessor {
 public:
  IPlugHeadless(const InstanceInfo& info, const Config& config)
      : IPlugAPIBase(config, kAPIHeadless), IPlugProcessor(config, kAPIHeadless) {
    (void)info;
  }

  // Host-style set-up: rate and largest block, then OnReset and an empty host-bypass delay.
  void SetupProcessing(double sampleRate, int maxBlockSize) {
    SetSampleRate(sampleRate);
    SetBlockSize(maxBlockSize);
    OnReset();
    ResetPassThrough();
  }

  // Latency reports reaching the "host" so far.
  void SetLatency(int latency) override {
    IPlugProcessor::SetLatency(latency);
    ++mLatencyReports;
  }
  int LatencyReports() const { return mLatencyReports; }

 private:
  int mLatencyReports = 0;
};

}  // namespace iplug
