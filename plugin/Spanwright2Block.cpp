// The audio processing of one block, in chunks of up to 64 frames. Runs on the audio thread; reads the
// Shared<> parameter words of Spanwright2Core at every sample that uses them, as the per-sample
// description does, and owns the carried state between resets.
//
// Each chunk goes through the steps of the per-sample loop in passes: the parts that carry state
// from sample to sample (low-pass filters and delay line; level history, running means and the two
// envelopes; output stage; output-level smoothing) run as short sequential loops, and the parts
// that do not (the four logarithms, the limiter gain and its two powers) run over the whole chunk
// in vector kernels between them. Every pass keeps the per-sample order of operations, so the
// results equal the per-sample loop's wherever the kernels return the C library's values.
// Built with -ffp-contract=off: every product and sum is rounded to float as written.
#include "Spanwright2Block.h"

#include <cmath>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
#include <xmmintrin.h>
#define SPANWRIGHT_HAS_MXCSR 1
#endif

namespace spanwright {

namespace {

constexpr float kSilence = 1e-6f;             // bass-mono stage: quieter than this on both channels is silence
constexpr float kLevelFloor = 1e-7f;          // added before every logarithm
constexpr float kLevelScale = 0.868589f;      // 2 / ln 10: natural log -> level (twice the decimal log)
constexpr float kInvLevelScale = 1.1512926f;  // ln 10 / 2: level -> natural exponent
constexpr float kRegimeBoundary = 0.1f;
constexpr float kSideExponent = 0.67f;
constexpr float kMidExponent = -0.33f;
constexpr float kLowerRegimeMid = 2.1379621f;  // 0.1^-0.33: where the upper regime's mid factor ends
constexpr float kUpperRegimeArgFloor = -2.31f;  // below ln 0.1 = -2.3026, so every upper-regime gain is above it

constexpr int kChunkFrames = 64;

// Flush-to-zero then denormals-are-zero on entry; cleared in the same order on exit (not restored: the block
// leaves both clear whatever the host had).
class ScopedDenormalModes {
 public:
  ScopedDenormalModes() {
#ifdef SPANWRIGHT_HAS_MXCSR
    _mm_setcsr(_mm_getcsr() | kFlushToZero);
    _mm_setcsr(_mm_getcsr() | kDenormalsAreZero);
#endif
  }
  ~ScopedDenormalModes() {
#ifdef SPANWRIGHT_HAS_MXCSR
    _mm_setcsr(_mm_getcsr() & ~kFlushToZero);
    _mm_setcsr(_mm_getcsr() & ~kDenormalsAreZero);
#endif
  }
  ScopedDenormalModes(const ScopedDenormalModes&) = delete;
  ScopedDenormalModes& operator=(const ScopedDenormalModes&) = delete;

 private:
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x40;
};

// Per-chunk working values, one entry per frame; on the audio thread's stack.
struct ChunkScratch {
  alignas(32) float delayedL[kChunkFrames];
  alignas(32) float delayedR[kChunkFrames];
  alignas(32) float midLevel[kChunkFrames];   // |yL + yR| + floor, then its level
  alignas(32) float sideLevel[kChunkFrames];  // |yL - yR| + floor, then its level
  alignas(32) float gainArg[kChunkFrames];    // limiter level v, scaled for the exponential
  alignas(32) float gain[kChunkFrames];
  alignas(32) float sidePower[kChunkFrames];  // gain^0.67
  alignas(32) float midPower[kChunkFrames];   // gain^-0.33
  alignas(32) float bypass[kChunkFrames];     // the output stage's parameter words, frame by frame
  alignas(32) std::int32_t limiterDisabled[kChunkFrames];
  alignas(32) float trimGain[kChunkFrames];
  alignas(32) float minCandidate[kChunkFrames];  // each frame's bid for the block minimum
  alignas(32) float outMid[kChunkFrames];     // |oL + oR| + floor, then its level
  alignas(32) float outSide[kChunkFrames];    // |oL - oR| + floor, then its level
  int pendingOutLevels = 0;                   // output levels of the last chunk not yet smoothed
};

// The output-level smoothing of the previous chunk's frames runs inside the next chunk's envelope
// loop, so that its recursion overlaps the envelopes' instead of following it.
struct OutputSmoothing {
  float mid, side;
  void Step(const Spanwright2Core& core, const ChunkScratch& s, int i) {
    const float fastCoeff = core.mFastCoeff;
    mid = mid + (s.outMid[i] - mid) * fastCoeff;
    side = side + (s.outSide[i] - side) * fastCoeff;
  }
};

void FlushOutputSmoothing(Spanwright2Core& core, ChunkScratch& s) {
  OutputSmoothing smoothing{core.mOutMidLevel, core.mOutSideLevel};
  for (int i = 0; i < s.pendingOutLevels; ++i) smoothing.Step(core, s, i);
  core.mOutMidLevel = smoothing.mid;
  core.mOutSideLevel = smoothing.side;
  s.pendingOutLevels = 0;
}

void ToLevels(const vmath::Kernels& math, bool fast, float* values, int n) {
  (fast ? math.logFast : math.log)(values, values, n);
  for (int i = 0; i < n; ++i) values[i] = kLevelScale * values[i];
}

void ProcessChunk(Spanwright2Core& core, const vmath::Kernels& math, const double* inL, const double* inR,
                  double* outL, double* outR, int n, ChunkScratch& s) {
  // Bass mono, width matrix and look-ahead delay; the undelayed pair's amplitudes for the analysis.
  // Every input of the chunk is read here, before any of its outputs is written.
  {
    float lowpassL = core.mLowpassStateL, lowpassR = core.mLowpassStateR;
    int delayPos = core.mDelayPos;
    const int latency = core.mLatencySamples;
    for (int i = 0; i < n; ++i) {
      float xL = static_cast<float>(inL[i]);
      float xR = static_cast<float>(inR[i]);
      float yL, yR;
      if (core.mBypass == 0.0f) {
        if (fabsf(xL) < kSilence && fabsf(xR) < kSilence) {
          lowpassL = 0.0f;
          lowpassR = 0.0f;
        } else {
          const float a = core.mLowpassA, b = core.mLowpassB;
          lowpassL = a * xL + b * lowpassL;
          lowpassR = a * xR + b * lowpassR;
          if (!core.mBassMonoDisabled) {
            xL = xL - (lowpassL - lowpassR) * 0.5f;
            xR = xR + (lowpassL - lowpassR) * 0.5f;
          }
        }
        const float m = (xL + xR) * core.mMidGain;
        const float sd = (xL - xR) * core.mSideGain;
        yL = (m + sd) * 0.5f;
        yR = (m - sd) * 0.5f;
      } else {
        yL = xL;
        yR = xR;
      }
      // Read before write, so the delay is exactly the reported latency.
      const Spanwright2Core::Frame delayed = core.mDelayLine[delayPos];
      core.mDelayLine[delayPos] = {yL, yR};
      if (++delayPos >= latency) delayPos = 0;
      s.delayedL[i] = delayed.first;
      s.delayedR[i] = delayed.second;
      s.midLevel[i] = fabsf(yL + yR) + kLevelFloor;
      s.sideLevel[i] = fabsf(yL - yR) + kLevelFloor;
    }
    core.mLowpassStateL = lowpassL;
    core.mLowpassStateR = lowpassR;
    core.mDelayPos = delayPos;
  }

  // The analysis levels feed running sums that are never recomputed, so they use the kernel that
  // rounds as the C library does.
  ToLevels(math, false, s.midLevel, n);
  ToLevels(math, false, s.sideLevel, n);

  // Level history, running means and the two envelopes, beside the previous chunk's output-level
  // smoothing.
  {
    float midMean = core.mMidMean, sideMean = core.mSideMean;
    float fastEnvelope = core.mFastEnvelope, slowEnvelope = core.mSlowEnvelope;
    int historyPos = core.mHistoryPos;
    const int historyLength = core.mHistoryLength;
    const float historyScale = core.mHistoryScale;
    auto envelopeStep = [&](int i) __attribute__((always_inline)) {
      const float midLevel = s.midLevel[i], sideLevel = s.sideLevel[i];
      const Spanwright2Core::Frame leaving = core.mLevelHistory[historyPos];
      core.mLevelHistory[historyPos] = {midLevel, sideLevel};
      if (++historyPos >= historyLength) historyPos = 0;
      sideMean = sideMean + (sideLevel - leaving.second) * historyScale;
      midMean = midMean + (midLevel - leaving.first) * historyScale;

      const float levelTarget = (midMean < sideMean) ? midMean - sideMean : 0.0f;
      // Each factor is chosen first and the one update runs after: the same arithmetic as either
      // branch, without a branch that noise would make unpredictable.
      const float fastCoeff = core.mFastCoeff, attackCoeff = core.mAttackCoeff, releaseCoeff = core.mReleaseCoeff;
      const float fastFactor = (fastEnvelope >= levelTarget) ? 0.5f : fastCoeff;
      fastEnvelope = fastEnvelope + (levelTarget - fastEnvelope) * fastFactor;
      const float fastMin = (levelTarget < fastEnvelope) ? levelTarget : fastEnvelope;
      const float slowFactor = (slowEnvelope >= fastMin) ? attackCoeff : releaseCoeff;
      slowEnvelope = slowEnvelope + (fastMin - slowEnvelope) * slowFactor;
      const float v = (fastMin < slowEnvelope) ? fastMin : slowEnvelope;
      s.gainArg[i] = v * kInvLevelScale;
      // The output stage's words are read here, one per frame, where the envelope recursion leaves
      // the processor idle, so that the output stage can run as one vector loop.
      s.bypass[i] = core.mBypass;
      s.limiterDisabled[i] = core.mLimiterDisabled ? 1 : 0;
      s.trimGain[i] = core.mTrimGain;
    };
    OutputSmoothing smoothing{core.mOutMidLevel, core.mOutSideLevel};
    const int pending = s.pendingOutLevels;
    const int both = n < pending ? n : pending;
    int i = 0;
    for (; i < both; ++i) {
      envelopeStep(i);
      smoothing.Step(core, s, i);
    }
    for (int j = i; j < n; ++j) envelopeStep(j);
    for (int j = i; j < pending; ++j) smoothing.Step(core, s, j);
    s.pendingOutLevels = 0;
    core.mOutMidLevel = smoothing.mid;
    core.mOutSideLevel = smoothing.side;
    core.mMidMean = midMean;
    core.mSideMean = sideMean;
    core.mFastEnvelope = fastEnvelope;
    core.mSlowEnvelope = slowEnvelope;
    core.mHistoryPos = historyPos;
  }

  // The limiter gain of every frame, with both of its powers where a frame may be in the upper
  // regime (0.1 < gain < 1, that is ln 0.1 < argument < 0, taken with a margin); without one, the
  // output stage reads no power, and only the gains are computed.
  bool anyUpperRegime = false;
  for (int i = 0; i < n; ++i) anyUpperRegime |= (s.gainArg[i] < 0.0f) & (s.gainArg[i] > kUpperRegimeArgFloor);
  if (anyUpperRegime) {
    math.expPowFast(s.gainArg, kSideExponent, kMidExponent, s.gain, s.sidePower, s.midPower, n);
  } else {
    math.expFast(s.gainArg, s.gain, n);
  }

  // Limiter, trim, block minimum and the outputs, frame by frame independent. Both regimes and both
  // states are formed and the right ones selected: the same arithmetic as the branches of the
  // per-sample loop.
  {
    for (int i = 0; i < n; ++i) {
      const float gain = s.gain[i];
      const float dL = s.delayedL[i], dR = s.delayedR[i];
      const bool bypassed = !(s.bypass[i] == 0.0f);
      const bool limiting = (s.limiterDisabled[i] == 0) & (gain < 1.0f);
      const bool upperRegime = limiting & (gain > kRegimeBoundary);
      const float sidePower = s.sidePower[i], midPower = s.midPower[i], trimGain = s.trimGain[i];
      const float sideFactor = upperRegime ? sidePower : gain * kLowerRegimeMid;
      const float midFactor = upperRegime ? midPower : kLowerRegimeMid;
      const float mid = (dL + dR) * midFactor;
      const float side = (dL - dR) * sideFactor;
      const float limitedL = (mid + side) * 0.5f;
      const float limitedR = (mid - side) * 0.5f;
      const float gainUsed = limiting ? gain : 1.0f;
      const float trimmedL = (limiting ? limitedL : dL) * trimGain;
      const float trimmedR = (limiting ? limitedR : dR) * trimGain;
      const float oL = bypassed ? dL : trimmedL;
      const float oR = bypassed ? dR : trimmedR;
      // The limited gain is never NaN and the block minimum never above 1, so 1 is a neutral bid.
      s.minCandidate[i] = bypassed ? 1.0f : gainUsed;
      outL[i] = oL;
      outR[i] = oR;
      s.outMid[i] = fabsf(oL + oR) + kLevelFloor;
      s.outSide[i] = fabsf(oL - oR) + kLevelFloor;
    }
    // The last frame's gain, as the output stage left it.
    const int last = n - 1;
    const float lastGain = s.gain[last];
    const bool lastLimiting = (s.limiterDisabled[last] == 0) & (lastGain < 1.0f);
    core.mLimiterGain = !(s.bypass[last] == 0.0f) ? lastGain : (lastLimiting ? lastGain : 1.0f);
    // The minimum of values that are never NaN does not depend on the order they are taken in.
    float lanes[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    int i = 0;
    for (; i + 8 <= n; i += 8)
      for (int k = 0; k < 8; ++k) lanes[k] = (s.minCandidate[i + k] < lanes[k]) ? s.minCandidate[i + k] : lanes[k];
    float blockMinGain = core.mBlockMinGain;
    for (; i < n; ++i) blockMinGain = (s.minCandidate[i] < blockMinGain) ? s.minCandidate[i] : blockMinGain;
    for (int k = 0; k < 8; ++k) blockMinGain = (lanes[k] < blockMinGain) ? lanes[k] : blockMinGain;
    core.mBlockMinGain = blockMinGain;
  }

  // The output levels only drive a leaky smoothing for the meter, where an ulp cannot build up.
  ToLevels(math, true, s.outMid, n);
  ToLevels(math, true, s.outSide, n);
  s.pendingOutLevels = n;  // smoothed by the next chunk, or at the end of the block
}

}  // namespace

// Compiled for AVX2 as well as for any x86-64, the variant chosen when the library loads.
__attribute__((target_clones("avx2", "default"))) void ProcessBlockWith(Spanwright2Core& core,
                                                                           const vmath::Kernels& math,
                                                                           double** inputs, double** outputs,
                                                                           int nFrames) {
  ScopedDenormalModes denormalModes;
  core.mBlockMinGain = 1.0f;

  ChunkScratch scratch;
  // A chunk without upper-regime frames leaves the powers uncomputed; they still hold defined values.
  for (int i = 0; i < kChunkFrames; ++i) scratch.sidePower[i] = scratch.midPower[i] = 1.0f;
  for (int start = 0; start < nFrames; start += kChunkFrames) {
    const int n = nFrames - start < kChunkFrames ? nFrames - start : kChunkFrames;
    ProcessChunk(core, math, inputs[0] + start, inputs[1] + start, outputs[0] + start, outputs[1] + start, n,
                 scratch);
  }
  FlushOutputSmoothing(core, scratch);

  const float midAmp = expf(core.mOutMidLevel * kInvLevelScale);
  const float sideAmp = expf(core.mOutSideLevel * kInvLevelScale);
  core.mCorrelation = (midAmp >= sideAmp) ? 1.0f - sideAmp / midAmp : midAmp / sideAmp - 1.0f;
  core.mCorrelationMeter = (core.mCorrelation + 1.0f) * 0.5f;
  core.mMetersFresh = true;
}

void Spanwright2Core::ProcessBlock(double** inputs, double** outputs, int nFrames) {
  ProcessBlockWith(*this, vmath::KernelsFor(vmath::ActiveIsa()), inputs, outputs, nFrames);
}

}  // namespace spanwright
