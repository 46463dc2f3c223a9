// Block conversion, chunking and the host-bypass delay. Threads as in IPlugProcessor.h.
#include "IPlugProcessor.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace iplug {

// Parses the channel I/O text into mIOConfigs and the largest channel and bus counts. A null text
// reads as empty and gives zero channels. The per-channel pointer arrays are sized to those counts
// here, so the audio path never resizes them. SetBlockSize(0) then allocates the default scratch.
IPlugProcessor::IPlugProcessor(const Config& config, int plugAPI)
    : mChannelIOStr(config.channelIOStr ? config.channelIOStr : ""),
      mPlugType(config.plugType),
      mDoesMIDIIn(config.plugDoesMidiIn),
      mDoesMIDIOut(config.plugDoesMidiOut),
      mDoesMPE(config.plugDoesMPE) {
  (void)plugAPI;
  mLatency.store(config.latency, std::memory_order_relaxed);
  ParseChannelIOStr(mChannelIOStr.c_str(), mIOConfigs, mMaxNInChans, mMaxNOutChans, mMaxNInBuses, mMaxNOutBuses);
  mScratchIn.resize(mMaxNInChans);
  mScratchOut.resize(mMaxNOutChans);
  mChunkIn.resize(mMaxNInChans);
  mChunkOut.resize(mMaxNOutChans);
  SetBlockSize(0);
}

// A block size of zero or less is stored as 0 and leaves the scratch at kDefaultScratchFrames.
// With mayAllocate false only mBlockSize changes, so ChunkFrames keeps to the existing scratch: a
// scratch of 512 and a new size of 1024 give chunks of 512.
void IPlugProcessor::SetBlockSize(int blockSize, bool mayAllocate) {
  mBlockSize = blockSize > 0 ? blockSize : 0;
  // Exactly what the set-up announced; longer blocks are processed in chunks of it.
  const int wanted = mBlockSize > 0 ? mBlockSize : kDefaultScratchFrames;
  if (!mayAllocate || wanted == mScratchFrames) return;
  mScratchFrames = wanted;
  // One contiguous buffer holds the inputs first, then the outputs. With 2 inputs, 2 outputs and
  // 512 frames it holds 2048 doubles, and output channel 0 starts at 1024. The swap releases the
  // old storage, so every channel pointer into it is rebuilt just below.
  std::vector<double>(static_cast<size_t>(mMaxNInChans + mMaxNOutChans) * mScratchFrames, 0.0).swap(mScratch);
  for (int c = 0; c < mMaxNInChans; ++c) mScratchIn[c] = mScratch.data() + static_cast<size_t>(c) * mScratchFrames;
  for (int c = 0; c < mMaxNOutChans; ++c)
    mScratchOut[c] = mScratch.data() + static_cast<size_t>(mMaxNInChans + c) * mScratchFrames;
}

// Channels beyond the smaller of the input and output counts are left untouched. Identical
// pointers mean the block is in place, so no copy is made.
void IPlugProcessor::ProcessBlock(sample** inputs, sample** outputs, int nFrames) {
  // Default: pass the audio through unchanged.
  const int nChans = std::min(mMaxNInChans, mMaxNOutChans);
  for (int c = 0; c < nChans; ++c)
    if (inputs[c] != outputs[c]) std::memmove(outputs[c], inputs[c], sizeof(sample) * nFrames);
}

// Returns the block size when it is known and smaller than the scratch, otherwise the scratch
// length. Block 256 with scratch 512 gives 256, block 1024 with a scratch not enlarged from 512
// gives 512, and block 0 gives 512.
int IPlugProcessor::ChunkFrames() const {
  return (mBlockSize > 0 && mBlockSize < mScratchFrames) ? mBlockSize : mScratchFrames;
}

// Each chunk is converted to double, fed to the bypass delay, run through ProcessBlock and
// converted back. The do-while runs once even for zero frames, with n = 0. 1000 frames in chunks
// of 512 go as 512 then 488.
template <class T>
void IPlugProcessor::ProcessThroughScratch(T** inputs, T** outputs, int nFrames) {
  // After a host bypass the plug-in's state is first brought up to date, before any of this
  // block's input is recorded.
  if (mPassThroughEngaged) ResumeAfterPassThrough();
  const int chunk = ChunkFrames();
  int start = 0;
  do {
    const int n = std::min(chunk, nFrames - start);
    for (int c = 0; c < mMaxNInChans; ++c) {
      double* dst = mScratchIn[c];
      // A null channel array or a null channel pointer reads as silence.
      const T* src = inputs ? inputs[c] : nullptr;
      if (src)
        for (int i = 0; i < n; ++i) dst[i] = static_cast<double>(src[start + i]);
      else
        std::fill(dst, dst + n, 0.0);
    }
    FeedPassThrough(mScratchIn.data(), n);
    ProcessBlock(mScratchIn.data(), mScratchOut.data(), n);
    for (int c = 0; c < mMaxNOutChans; ++c) {
      T* dst = outputs ? outputs[c] : nullptr;
      if (!dst) continue;
      const double* src = mScratchOut[c];
      for (int i = 0; i < n; ++i) dst[start + i] = static_cast<T>(src[i]);
    }
    start += n;
  } while (start < nFrames);
}

void IPlugProcessor::ProcessBuffers(float** inputs, float** outputs, int nFrames) {
  // A negative frame count is treated as zero.
  ProcessThroughScratch(inputs, outputs, nFrames < 0 ? 0 : nFrames);
}

void IPlugProcessor::ProcessBuffers(double** inputs, double** outputs, int nFrames) {
  if (nFrames < 0) nFrames = 0;
  // The in-place path is taken only when every input and output channel pointer exists. Otherwise
  // the scratch path handles the block, reading missing inputs as silence and skipping missing
  // outputs.
  bool complete = inputs && outputs;
  for (int c = 0; complete && c < mMaxNInChans; ++c) complete = inputs[c] != nullptr;
  for (int c = 0; complete && c < mMaxNOutChans; ++c) complete = outputs[c] != nullptr;
  if (!complete) {
    ProcessThroughScratch(inputs, outputs, nFrames);
    return;
  }
  // Host buffers are used in place, a chunk at a time.
  if (mPassThroughEngaged) ResumeAfterPassThrough();
  // With no block size the whole block is one chunk. max(nFrames, 1) keeps the chunk at least 1: a
  // zero-frame block makes one call with n = 0 and ends, while a chunk of 0 with frames left would
  // never advance.
  const int chunk = (mBlockSize > 0) ? mBlockSize : std::max(nFrames, 1);
  int start = 0;
  do {
    const int n = std::min(chunk, nFrames - start);
    // The preallocated arrays are re-pointed at the chunk's offset, which keeps the audio thread
    // free of allocation.
    for (int c = 0; c < mMaxNInChans; ++c) mChunkIn[c] = inputs[c] + start;
    for (int c = 0; c < mMaxNOutChans; ++c) mChunkOut[c] = outputs[c] + start;
    FeedPassThrough(mChunkIn.data(), n);  // before the block, which may write over its input
    ProcessBlock(mChunkIn.data(), mChunkOut.data(), n);
    start += n;
  } while (start < nFrames);
}

// The ring only grows: a request at or below the current capacity keeps the ring and its contents.
// A new ring is zeroed, has one row per channel for the larger of the input and output counts, and
// starts at position 0.
void IPlugProcessor::SetMaxLatency(int maxLatency) {
  const int capacity = std::max(maxLatency, 0);
  if (capacity <= mPassThroughCapacity) return;
  const int nChans = std::max(mMaxNInChans, mMaxNOutChans);
  std::vector<double>(static_cast<size_t>(nChans) * capacity, 0.0).swap(mPassThroughRing);
  mPassThroughCapacity = capacity;
  mPassThroughPos = 0;
}

void IPlugProcessor::ResetPassThrough() {
  // Allocates only when the reported latency has outgrown the capacity. The in-use length becomes
  // the latency, with a negative one counting as 0. The engaged flag is cleared, so the next block
  // skips the resume replay.
  if (GetLatency() > mPassThroughCapacity) SetMaxLatency(GetLatency());
  std::fill(mPassThroughRing.begin(), mPassThroughRing.end(), 0.0);
  mPassThroughPos = 0;
  mPassThroughLength = std::clamp(GetLatency(), 0, mPassThroughCapacity);
  mPassThroughEngaged = false;
}

// The length is the latency clamped to [0, capacity], so a latency beyond the allocation shortens
// the delay instead of overrunning it: capacity 256 and latency 300 give 256. A changed length
// empties the ring.
int IPlugProcessor::PassThroughLength(int& pos) {
  const int length = std::clamp(GetLatency(), 0, mPassThroughCapacity);
  if (length != mPassThroughLength) {
    std::fill(mPassThroughRing.begin(), mPassThroughRing.end(), 0.0);
    mPassThroughPos = 0;
    mPassThroughLength = length;
  }
  // A position left out of range by a set-up racing the audio thread starts again at 0.
  pos = mPassThroughPos;
  if (pos < 0 || pos >= length) pos = 0;
  return length;
}

// Writes the block into the ring in runs that wrap at `length`. With length 100, position 80 and
// 30 frames, 20 frames go to 80..99 and 10 to 0..9, leaving the position at 10.
void IPlugProcessor::FeedPassThrough(double* const* inputs, int nFrames) {
  int pos = 0;
  const int length = PassThroughLength(pos);
  if (length == 0 || nFrames <= 0) return;
  int i = 0;
  // With length 100 and 250 frames, only frames 150..249 are written, starting at position 0,
  // which wraps back to 0 as the oldest frame.
  if (nFrames >= length) {  // only the last `length` frames stay
    i = nFrames - length;
    pos = 0;
  }
  while (i < nFrames) {
    const int run = std::min(nFrames - i, length - pos);
    // Only input channels are recorded; rows for channels without an input stay silent.
    for (int c = 0; c < mMaxNInChans; ++c)
      std::memcpy(mPassThroughRing.data() + static_cast<size_t>(c) * mPassThroughCapacity + pos, inputs[c] + i,
                  sizeof(double) * run);
    i += run;
    pos += run;
    if (pos >= length) pos = 0;
  }
  mPassThroughPos = pos;
}

// The flag is cleared first, then the plug-in's hook runs, then the delay's frames go through
// ProcessBlock, oldest first, in chunks that fit the scratch. Their output is discarded. A length
// of 300 with chunks of 128 gives 128, 128 and 44 frames, and (pos + done + i) % length walks
// round the ring from the oldest frame.
void IPlugProcessor::ResumeAfterPassThrough() {
  mPassThroughEngaged = false;
  OnHostBypassEnd();
  int pos = 0;
  const int length = PassThroughLength(pos);
  const int chunk = ChunkFrames();
  for (int done = 0; done < length;) {
    const int n = std::min(chunk, length - done);
    for (int c = 0; c < mMaxNInChans; ++c) {
      const double* ring = mPassThroughRing.data() + static_cast<size_t>(c) * mPassThroughCapacity;
      for (int i = 0; i < n; ++i) mScratchIn[c][i] = ring[(pos + done + i) % length];
    }
    ProcessBlock(mScratchIn.data(), mScratchOut.data(), n);
    done += n;
  }
}

// For each frame and channel, the output is the ring slot, which holds the input from `length`
// frames earlier; the slot then takes the current input. With length 0 the input passes straight
// through. With length 3 and inputs a, b, c, d, d's frame outputs a.
template <class T>
void IPlugProcessor::PassThrough(T** inputs, T** outputs, int nFrames) {
  int pos = 0;
  const int length = PassThroughLength(pos);
  const int nChans = std::max(mMaxNInChans, mMaxNOutChans);
  for (int i = 0; i < nFrames; ++i) {
    for (int c = 0; c < nChans; ++c) {
      // Channels with no input read as 0; channels with no output still cycle through the ring.
      const T* in = (inputs && c < mMaxNInChans) ? inputs[c] : nullptr;
      T* out = (outputs && c < mMaxNOutChans) ? outputs[c] : nullptr;
      const double x = in ? static_cast<double>(in[i]) : 0.0;
      double y = x;
      if (length > 0) {
        double& slot = mPassThroughRing[static_cast<size_t>(c) * mPassThroughCapacity + pos];
        y = slot;
        slot = x;
      }
      if (out) out[i] = static_cast<T>(y);
    }
    // The position advances once per frame, after every channel, so all rows stay aligned.
    if (length > 0 && ++pos >= length) pos = 0;
  }
  mPassThroughPos = pos;
  // Marks the bypass, so the next processed block replays the delay through ProcessBlock first.
  mPassThroughEngaged = true;
}

void IPlugProcessor::PassThroughBuffers(float** inputs, float** outputs, int nFrames) {
  PassThrough(inputs, outputs, nFrames);
}

void IPlugProcessor::PassThroughBuffers(double** inputs, double** outputs, int nFrames) {
  PassThrough(inputs, outputs, nFrames);
}

// Items are separated by spaces. Within an item, '-' switches to outputs, '.' separates buses, and
// each number adds a bus of that many channels; other characters are skipped. "2.2-2" gives input
// buses of 2 and 2 (4 channels, 2 buses) and one output bus of 2. The totals restart at zero, but
// configurations are allocated with new and appended, so the return also counts entries the list
// already held.
int IPlugProcessor::ParseChannelIOStr(const char* IOStr, WDL_PtrList<IOConfig>& channelIOList, int& totalNInChans,
                                      int& totalNOutChans, int& totalNInBuses, int& totalNOutBuses) {
  totalNInChans = totalNOutChans = totalNInBuses = totalNOutBuses = 0;
  if (!IOStr) return 0;
  const char* p = IOStr;
  while (*p) {
    while (*p == ' ') ++p;
    if (!*p) break;
    IOConfig* config = new IOConfig;
    ERoute direction = kInput;
    while (*p && *p != ' ') {
      if (*p == '-') {
        direction = kOutput;
        ++p;
        continue;
      }
      if (*p == '.') {
        ++p;
        continue;
      }
      char* end = nullptr;
      const long n = std::strtol(p, &end, 10);
      // Stepping past an unreadable character keeps the loop moving.
      if (end == p) {  // unreadable character: skip it
        ++p;
        continue;
      }
      IBusInfo bus;
      bus.mDirection = direction;
      bus.mNChans = static_cast<int>(n);
      config->mBusInfo[direction].push_back(bus);
      p = end;
    }
    channelIOList.Add(config);
    // These are maxima over configurations, not sums: "1-1 2-2" gives 2 inputs and 2 outputs, each
    // on one bus.
    totalNInChans = std::max(totalNInChans, config->GetTotalNChannels(kInput));
    totalNOutChans = std::max(totalNOutChans, config->GetTotalNChannels(kOutput));
    totalNInBuses = std::max(totalNInBuses, config->NBuses(kInput));
    totalNOutBuses = std::max(totalNOutBuses, config->NBuses(kOutput));
  }
  return channelIOList.GetSize();
}

}  // namespace iplug
