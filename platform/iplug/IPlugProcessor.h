// The audio side of a plug-in: sample rate, block size, latency, the channel layout, and the conversion of the
// host's buffers into the double-precision blocks that ProcessBlock sees, and the host-bypass delay.
// ProcessBuffers / PassThroughBuffers run on the audio thread and never allocate; set-up calls (SetSampleRate,
// SetBlockSize with allocation, SetMaxLatency, ResetPassThrough) run on the main thread while no block is being
// processed. A host that sets up while processing gets no correct audio, but no access outside the buffers
// either, as long as the block size and the latency stay within what was allocated.
#pragma once

#include <atomic>
#include <vector>

#include "IPlugStructs.h"
#include "wdl.h"

namespace iplug {

class IPlugProcessor {
 public:
  IPlugProcessor(const Config& config, int plugAPI);
  virtual ~IPlugProcessor() { mIOConfigs.Empty(true); }
  IPlugProcessor(const IPlugProcessor&) = delete;
  IPlugProcessor& operator=(const IPlugProcessor&) = delete;

  // Hooks
  virtual void ProcessBlock(sample** inputs, sample** outputs, int nFrames);
  virtual void OnReset() {}
  virtual void OnActivate(bool active) { (void)active; }
  // The host's own bypass has just ended (audio thread, before the first block after it). The plug-in's state
  // still holds what it had when the bypass began; a plug-in that must not play that again clears it here.
  // The framework then runs the last latency's worth of input through ProcessBlock, its output unused, so
  // that the first block goes on from current audio.
  virtual void OnHostBypassEnd() {}

  double GetSampleRate() const { return mSampleRate; }
  void SetSampleRate(double sampleRate) { mSampleRate = sampleRate; }
  int GetBlockSize() const { return mBlockSize; }
  // Stores the largest block the host will send; grows the double scratch when allowed to (main thread).
  // Hosts that raise the size from the audio thread pass mayAllocate = false; longer blocks are then
  // processed in chunks of the scratch already there.
  void SetBlockSize(int blockSize, bool mayAllocate = true);

  int GetLatency() const { return mLatency.load(std::memory_order_relaxed); }
  // The longest latency the plug-in will ever report (main thread, before processing): the host-bypass delay
  // is sized for it here once, so that no later latency change needs to allocate.
  void SetMaxLatency(int maxLatency);
  // Stores the latency; wrappers override it to tell their host.
  virtual void SetLatency(int latency) { mLatency.store(latency, std::memory_order_relaxed); }

  int GetPlugType() const { return mPlugType; }
  bool DoesMIDIIn() const { return mDoesMIDIIn; }
  bool DoesMIDIOut() const { return mDoesMIDIOut; }
  bool DoesMPE() const { return mDoesMPE; }

  // Channel layout from the configuration's channel I/O text.
  int NIOConfigs() const { return mIOConfigs.GetSize(); }
  const IOConfig* GetIOConfig(int idx) const { return mIOConfigs.Get(idx); }
  int MaxNChannels(ERoute direction) const { return direction == kInput ? mMaxNInChans : mMaxNOutChans; }
  int MaxNBuses(ERoute direction) const { return direction == kInput ? mMaxNInBuses : mMaxNOutBuses; }
  const char* GetChannelIOStr() const { return mChannelIOStr.c_str(); }

  // The host's own bypass (not a plug-in parameter): while set, wrappers call PassThroughBuffers.
  bool GetBypassed() const { return mBypassed.load(std::memory_order_relaxed); }
  void SetBypassed(bool bypassed) { mBypassed.store(bypassed, std::memory_order_relaxed); }

  // One host block through ProcessBlock, in chunks no longer than the block size. Missing channel pointers read
  // as silence and are not written. Zero frames still reach ProcessBlock once.
  void ProcessBuffers(float** inputs, float** outputs, int nFrames);
  void ProcessBuffers(double** inputs, double** outputs, int nFrames);
  // The host's bypass: outputs are the inputs delayed by the reported latency, ProcessBlock is not called.
  // The delay is fed by every block, bypassed or not, so that a bypass passes on the audio of exactly one
  // latency earlier from its first sample.
  void PassThroughBuffers(float** inputs, float** outputs, int nFrames);
  void PassThroughBuffers(double** inputs, double** outputs, int nFrames);
  // Empties the bypass delay for the current latency (wrappers call it when processing is set up or activated,
  // on the main thread; it allocates only for a latency beyond SetMaxLatency's).
  void ResetPassThrough();

  // Parses a channel I/O text ("2-2", "1-1 2-2", "2.2-2" for two input buses) into one configuration per
  // blank-separated item; sets the largest channel and bus counts over all configurations and returns the
  // number of configurations. Channels are summed over a configuration's buses.
  static int ParseChannelIOStr(const char* IOStr, WDL_PtrList<IOConfig>& channelIOList, int& totalNInChans,
                               int& totalNOutChans, int& totalNInBuses, int& totalNOutBuses);

 private:
  template <class T>
  void ProcessThroughScratch(T** inputs, T** outputs, int nFrames);
  template <class T>
  void PassThrough(T** inputs, T** outputs, int nFrames);
  int ChunkFrames() const;
  // The bypass delay's length for the current latency and, in `pos`, its oldest frame; empties the delay when
  // the latency has changed (no allocation).
  int PassThroughLength(int& pos);
  // Records a block's input (one pointer per input channel) in the bypass delay.
  void FeedPassThrough(double* const* inputs, int nFrames);
  // After a host bypass: the plug-in's hook, then the delay's content through ProcessBlock.
  void ResumeAfterPassThrough();

  std::string mChannelIOStr;
  WDL_PtrList<IOConfig> mIOConfigs;
  int mMaxNInChans = 0, mMaxNOutChans = 0, mMaxNInBuses = 0, mMaxNOutBuses = 0;
  int mPlugType = 0;
  bool mDoesMIDIIn = false, mDoesMIDIOut = false, mDoesMPE = false;
  double mSampleRate = 44100.0;
  int mBlockSize = 0;
  std::atomic<int> mLatency{0};
  std::atomic<bool> mBypassed{false};

  // Double scratch: one run of mScratchFrames per input and output channel.
  int mScratchFrames = 0;
  std::vector<double> mScratch;
  std::vector<double*> mScratchIn, mScratchOut;  // channel pointers into mScratch
  std::vector<double*> mChunkIn, mChunkOut;      // per-chunk channel pointers into host buffers

  // Host-bypass delay: one ring of mPassThroughCapacity frames per channel, of which the first
  // mPassThroughLength (the latency) are in use; mPassThroughPos is the oldest frame.
  std::vector<double> mPassThroughRing;
  int mPassThroughCapacity = 0;
  int mPassThroughPos = 0;
  int mPassThroughLength = 0;
  bool mPassThroughEngaged = false;  // the last block was bypassed: the plug-in has not seen its audio
};

}  // namespace iplug
