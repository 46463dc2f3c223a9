// The audio processing of one block, in chunks of up to 64 frames. Runs on the audio thread; reads the
// Shared<> parameter words of Spanwright2Core at every sample that uses them, as the per-sample
// description does, and owns the carried state between resets.
//
// Each chunk goes through the steps of the per-sample loop in passes. Only a few values carry
// from sample to sample: the two low-pass states, the running means, the two envelopes and the
// smoothed output levels. Their recursions run in one sequential loop per chunk, three chains
// whose latencies overlap: the envelopes of chunk k, the output smoothing of chunk k - 1 and the
// low-pass filters of chunk k + 1 (the front end runs a chunk ahead). That loop also reads the
// parameter words, one per frame, into scratch arrays. Everything else (bass-mono correction,
// width matrix, delay line, level history, the four logarithms, the limiter gain and its two
// powers, the output stage) is frame-independent once those are known, and runs over the whole
// chunk in vector loops. Every step keeps the per-sample order of operations on its own values,
// so the results equal the per-sample loop's wherever the kernels return the C library's values.
// Built with -ffp-contract=off: every product and sum is rounded to float as written.
#include "Spanwright2Block.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
#include <emmintrin.h>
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
// The largest input amplitude that is processed: 1e7, +140 dBFS, far above any real signal. Anything larger, as
// an unstable filter upstream puts out, counts as silence, as a sample that is not a finite float does. The
// limit comes from the running means, which are never summed afresh, so that whatever rounding a value leaves
// in them stays. The bass-mono correction and the widest matrix make a side of at most 6.8 times the input: up
// to the limit every analysed level stays below 16 and the means within the range that silence (level -14)
// already gives them, where a sample at the limit leaves no more rounding behind than an ordinary one does. A
// far larger value would ring in the bass-mono low-pass for thousands of samples at levels near 60, where each
// rounding step is coarser, and leave the limiter's target lastingly off. Every output stays below 2e8.
constexpr float kLargestInput = 1e7f;

constexpr int kChunkFrames = 64;

// The envelopes and the output smoothing hold their state in vector registers (on x86-64), so
// that the recursions never move a value between register files: the two envelopes in the low
// lane, each (mid, side) pair of running means or smoothed output levels in the two low lanes of
// one register, advanced by one instruction per step. Each envelope chooses between its two
// updates with a mask instead of a branch: noise makes those comparisons unpredictable, and a
// mispredicted branch would stall the recursion. Only the low lane (or the low two) of a result
// is ever used.
#ifdef SPANWRIGHT_HAS_MXCSR
using Lane = __m128;
inline Lane LaneOf(float x) { return _mm_set_ss(x); }
inline Lane PairOf(float first, float second) { return _mm_setr_ps(first, second, 0.0f, 0.0f); }
inline Lane Both(float x) { return _mm_set1_ps(x); }
inline Lane PairAt(const float* p) { return _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(p))); }
inline Lane SecondOf(Lane x) { return _mm_shuffle_ps(x, x, _MM_SHUFFLE(1, 1, 1, 1)); }
inline void Put(float* p, Lane x) { _mm_store_ss(p, x); }
inline float ValueOf(Lane x) { return _mm_cvtss_f32(x); }
inline Lane Add(Lane a, Lane b) { return _mm_add_ps(a, b); }
inline Lane Sub(Lane a, Lane b) { return _mm_sub_ps(a, b); }
inline Lane Mul(Lane a, Lane b) { return _mm_mul_ps(a, b); }
inline Lane LowerOf(Lane a, Lane b) { return _mm_min_ps(a, b); }  // a < b ? a : b
// a >= b ? x : y, and a < b ? x : +0 (false with a NaN operand).
inline Lane IfAtLeast(Lane a, Lane b, Lane x, Lane y) {
  const Lane mask = _mm_cmple_ps(b, a);
  return _mm_or_ps(_mm_and_ps(mask, x), _mm_andnot_ps(mask, y));
}
inline Lane IfLess(Lane a, Lane b, Lane x) { return _mm_and_ps(_mm_cmplt_ps(a, b), x); }
#else
struct Lane {
  float low, second;
};
inline Lane LaneOf(float x) { return {x, 0.0f}; }
inline Lane PairOf(float first, float second) { return {first, second}; }
inline Lane Both(float x) { return {x, x}; }
inline Lane PairAt(const float* p) { return {p[0], p[1]}; }
inline Lane SecondOf(Lane x) { return {x.second, x.second}; }
inline void Put(float* p, Lane x) { *p = x.low; }
inline float ValueOf(Lane x) { return x.low; }
inline Lane Add(Lane a, Lane b) { return {a.low + b.low, a.second + b.second}; }
inline Lane Sub(Lane a, Lane b) { return {a.low - b.low, a.second - b.second}; }
inline Lane Mul(Lane a, Lane b) { return {a.low * b.low, a.second * b.second}; }
inline Lane LowerOf(Lane a, Lane b) { return {a.low < b.low ? a.low : b.low, 0.0f}; }
inline Lane IfAtLeast(Lane a, Lane b, Lane x, Lane y) { return a.low >= b.low ? x : y; }
inline Lane IfLess(Lane a, Lane b, Lane x) { return a.low < b.low ? x : Lane{0.0f, 0.0f}; }
#endif

// Flush-to-zero then denormals-are-zero on entry, each set on its own; on exit, also when unwinding, the
// caller's own setting of each comes back in the same order. The host's thread may run other plug-ins after
// this one with the modes it chose, and nothing else in the register is touched.
class ScopedDenormalModes {
 public:
  ScopedDenormalModes() {
#ifdef SPANWRIGHT_HAS_MXCSR
    mCallerModes = _mm_getcsr() & (kFlushToZero | kDenormalsAreZero);
    _mm_setcsr(_mm_getcsr() | kFlushToZero);
    _mm_setcsr(_mm_getcsr() | kDenormalsAreZero);
#endif
  }
  ~ScopedDenormalModes() {
#ifdef SPANWRIGHT_HAS_MXCSR
    _mm_setcsr((_mm_getcsr() & ~kFlushToZero) | (mCallerModes & kFlushToZero));
    _mm_setcsr((_mm_getcsr() & ~kDenormalsAreZero) | (mCallerModes & kDenormalsAreZero));
#endif
  }
  ScopedDenormalModes(const ScopedDenormalModes&) = delete;
  ScopedDenormalModes& operator=(const ScopedDenormalModes&) = delete;

 private:
  static constexpr unsigned kFlushToZero = 0x8000;
  static constexpr unsigned kDenormalsAreZero = 0x40;
  unsigned mCallerModes = 0;
};

// One read of a length or position that a reset on another thread may be writing (a host that breaks the
// contract): the block then works with that one value throughout.
inline int ReadOnce(const int& word) { return __atomic_load_n(&word, __ATOMIC_RELAXED); }

// A position that is not inside [0, length) starts again at 0.
inline int InRange(int pos, int length) { return (pos >= 0 && pos < length) ? pos : 0; }

// The front end's results for one chunk; two of them, as the front end runs a chunk ahead.
struct FrontEnd {
  alignas(64) float input[2 * kChunkFrames];    // (left, right) in single precision
  alignas(64) float lowpass[2 * kChunkFrames];  // (left, right) low-pass states after the frame
  alignas(64) float bypass[kChunkFrames];       // the front end's parameter words, frame by frame
  alignas(64) std::int32_t bassMonoDisabled[kChunkFrames];
  alignas(64) float midGain[kChunkFrames];
  alignas(64) float sideGain[kChunkFrames];
  alignas(64) Spanwright2Core::Frame undelayed[kChunkFrames];  // the pair entering the delay line
  alignas(64) Spanwright2Core::Frame delayed[kChunkFrames];    // the pair leaving it
  alignas(64) float levels[2 * kChunkFrames];  // (mid, side): |yL + yR| and |yL - yR| + floor, then their levels
};

// Per-chunk working values, one entry per frame; on the audio thread's stack.
struct BlockScratch {
  FrontEnd front[2];
  alignas(64) float increments[2 * kChunkFrames];  // (mid, side): (level entering - level leaving) x window weight
  alignas(64) float gainArg[kChunkFrames];  // limiter level v, scaled for the exponential
  alignas(64) float gain[kChunkFrames];
  alignas(64) float sidePower[kChunkFrames];  // gain^0.67
  alignas(64) float midPower[kChunkFrames];   // gain^-0.33
  alignas(64) float bypass[kChunkFrames];  // the output stage's parameter words, frame by frame
  alignas(64) std::int32_t limiterDisabled[kChunkFrames];
  alignas(64) float trimGain[kChunkFrames];
  alignas(64) float minCandidate[kChunkFrames];  // each frame's bid for the block minimum
  alignas(64) float outLevels[2 * kChunkFrames];  // (mid, side): |oL + oR| and |oL - oR| + floor, then their levels
};

__attribute__((always_inline)) inline void ToLevels(void (*log)(const float*, float*, int) noexcept, float* values, int n) {
  log(values, values, n);
  for (int i = 0; i < n; ++i) values[i] = kLevelScale * values[i];
}

// The limiter gain of every frame, with both of its powers where a frame may be in the upper regime
// (0.1 < gain < 1, that is ln 0.1 < argument < 0, taken with a margin); without one, the output stage
// reads no power, and only the gains are computed.
__attribute__((always_inline)) inline void LimiterGains(const vmath::Kernels& math, BlockScratch& s, int n) {
  std::int32_t anyUpperRegime = 0;  // an integer reduction, which vectorises
  for (int i = 0; i < n; ++i)
    anyUpperRegime |= std::int32_t(s.gainArg[i] < 0.0f) & std::int32_t(s.gainArg[i] > kUpperRegimeArgFloor);
  if (anyUpperRegime != 0) {
    math.expPowFast(s.gainArg, kSideExponent, kMidExponent, s.gain, s.sidePower, s.midPower, n);
  } else {
    math.expFast(s.gainArg, s.gain, n);
  }
}

// Limiter, trim, block minimum and the outputs, frame by frame independent. Both regimes and both
// states are formed and the right ones selected: the same arithmetic as the branches of the
// per-sample loop.
__attribute__((always_inline)) inline void OutputStage(Spanwright2Core& core, const FrontEnd& f, BlockScratch& s,
                                                      double* __restrict outL, double* __restrict outR, int n) {
  for (int i = 0; i < n; ++i) {
    const float gain = s.gain[i];
    const float dL = f.delayed[i].first, dR = f.delayed[i].second;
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
    s.outLevels[2 * i] = fabsf(oL + oR) + kLevelFloor;
    s.outLevels[2 * i + 1] = fabsf(oL - oR) + kLevelFloor;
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

}  // namespace

// Compiled for AVX2 as well as for any x86-64, the variant chosen when the library loads.
__attribute__((target_clones("avx2", "default"))) void ProcessBlockWith(Spanwright2Core& core,
                                                                           const vmath::Kernels& math,
                                                                           double** inputs, double** outputs,
                                                                           int nFrames) {
  ScopedDenormalModes denormalModes;
  core.mBlockMinGain = 1.0f;

  BlockScratch s;
  // A chunk without upper-regime frames leaves the powers uncomputed; they still hold defined values.
  for (int i = 0; i < kChunkFrames; ++i) s.sidePower[i] = s.midPower[i] = 1.0f;

  // The carried state, held in locals for the block. Lengths and positions are brought into the arrays first:
  // a reset racing a block may have left the look-ahead of one rate beside the positions of another.
  const int latency = std::clamp(ReadOnce(core.mLatencySamples), 1, Spanwright2Core::kDelayCapacityFrames);
  const int historyLength = std::clamp(ReadOnce(core.mHistoryLength), 1, Spanwright2Core::kHistoryCapacityFrames);
  int delayPos = InRange(ReadOnce(core.mDelayPos), latency);
  int historyPos = InRange(ReadOnce(core.mHistoryPos), historyLength);
  const float historyScale = core.mHistoryScale;

  // The front end's recursion: only the two low-pass filters carry state from frame to frame, so
  // the loop that runs beside the envelopes reads the inputs and the front end's parameter words
  // and advances the filters; the rest of the front end runs as vector loops over the chunk.
#ifdef SPANWRIGHT_HAS_MXCSR
  // Left and right side by side in the two low lanes of one register: both recursions in one
  // multiply and one add, the silence test as a mask.
  __m128 lowpass = _mm_setr_ps(core.mLowpassStateL, core.mLowpassStateR, 0.0f, 0.0f);
  const __m128 magnitudeBits = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
  const __m128 silence = _mm_set1_ps(kSilence);
  const __m128 largest = _mm_set1_ps(kLargestInput);
  auto lowpassStep = [&](int first, FrontEnd& f, int i) __attribute__((always_inline)) {
    __m128 x = _mm_cvtpd_ps(_mm_setr_pd(inputs[0][first + i], inputs[1][first + i]));
    // A sample beyond the largest input, or not a finite float (NaN, infinite, or a double beyond the float
    // range), counts as 0 before anything reads it, so that it cannot stay in the low-pass states or the
    // running means.
    x = _mm_and_ps(x, _mm_cmple_ps(_mm_and_ps(x, magnitudeBits), largest));
    _mm_storel_pi(reinterpret_cast<__m64*>(&f.input[2 * i]), x);
    const float bypass = core.mBypass;
    f.bypass[i] = bypass;
    if (bypass == 0.0f) {
      const __m128 quiet = _mm_cmplt_ps(_mm_and_ps(x, magnitudeBits), silence);
      const __m128 silent = _mm_and_ps(quiet, _mm_shuffle_ps(quiet, quiet, _MM_SHUFFLE(2, 3, 0, 1)));
      const __m128 a = _mm_set1_ps(core.mLowpassA), b = _mm_set1_ps(core.mLowpassB);
      lowpass = _mm_andnot_ps(silent, _mm_add_ps(_mm_mul_ps(a, x), _mm_mul_ps(b, lowpass)));
    }
    _mm_storel_pi(reinterpret_cast<__m64*>(&f.lowpass[2 * i]), lowpass);
    f.bassMonoDisabled[i] = core.mBassMonoDisabled;
    f.midGain[i] = core.mMidGain;
    f.sideGain[i] = core.mSideGain;
  };
#else
  float lowpassL = core.mLowpassStateL, lowpassR = core.mLowpassStateR;
  auto lowpassStep = [&](int first, FrontEnd& f, int i) {
    // A sample beyond the largest input, or not a finite float, counts as 0 before anything reads it.
    float xL = static_cast<float>(inputs[0][first + i]);
    float xR = static_cast<float>(inputs[1][first + i]);
    if (!(fabsf(xL) <= kLargestInput)) xL = 0.0f;
    if (!(fabsf(xR) <= kLargestInput)) xR = 0.0f;
    f.input[2 * i] = xL;
    f.input[2 * i + 1] = xR;
    const float bypass = core.mBypass;
    f.bypass[i] = bypass;
    if (bypass == 0.0f) {
      if (fabsf(xL) < kSilence && fabsf(xR) < kSilence) {
        lowpassL = 0.0f;
        lowpassR = 0.0f;
      } else {
        const float a = core.mLowpassA, b = core.mLowpassB;
        lowpassL = a * xL + b * lowpassL;
        lowpassR = a * xR + b * lowpassR;
      }
    }
    f.lowpass[2 * i] = lowpassL;
    f.lowpass[2 * i + 1] = lowpassR;
    f.bassMonoDisabled[i] = core.mBassMonoDisabled;
    f.midGain[i] = core.mMidGain;
    f.sideGain[i] = core.mSideGain;
  };
#endif

  // Bass-mono correction, width matrix, look-ahead delay and the undelayed pair's amplitudes for
  // the analysis, over a chunk whose filters have run.
  auto frontEndRest = [&](FrontEnd& f, int n) __attribute__((always_inline)) {
    for (int i = 0; i < n; ++i) {
      const float xL = f.input[2 * i], xR = f.input[2 * i + 1];
      const float lowpassL = f.lowpass[2 * i], lowpassR = f.lowpass[2 * i + 1];
      const bool silent = (fabsf(xL) < kSilence) & (fabsf(xR) < kSilence);
      const bool corrected = !silent & (f.bassMonoDisabled[i] == 0);
      const float cL = corrected ? xL - (lowpassL - lowpassR) * 0.5f : xL;
      const float cR = corrected ? xR + (lowpassL - lowpassR) * 0.5f : xR;
      const float m = (cL + cR) * f.midGain[i];
      const float sd = (cL - cR) * f.sideGain[i];
      const bool bypassed = !(f.bypass[i] == 0.0f);
      const float yL = bypassed ? xL : (m + sd) * 0.5f;
      const float yR = bypassed ? xR : (m - sd) * 0.5f;
      f.undelayed[i] = {yL, yR};
      f.levels[2 * i] = fabsf(yL + yR) + kLevelFloor;
      f.levels[2 * i + 1] = fabsf(yL - yR) + kLevelFloor;
    }
    // Read before write, so the delay is exactly the reported latency. The delay is longer than a
    // chunk, so the chunk's reads and writes form at most two runs, each read whole before it is
    // overwritten.
    for (int i = 0; i < n;) {
      const int run = std::min(n - i, latency - delayPos);
      Spanwright2Core::Frame* line = core.mDelayLine + delayPos;
      std::memcpy(f.delayed + i, line, sizeof(Spanwright2Core::Frame) * run);
      std::memcpy(line, f.undelayed + i, sizeof(Spanwright2Core::Frame) * run);
      i += run;
      delayPos += run;
      if (delayPos >= latency) delayPos = 0;
    }
    ToLevels(math.log, f.levels, 2 * n);
  };

  // Running means and the two envelopes of one frame.
  Lane means = PairOf(core.mMidMean, core.mSideMean);
  Lane fastLane = LaneOf(core.mFastEnvelope), slowLane = LaneOf(core.mSlowEnvelope);
  Lane outLevels = PairOf(core.mOutMidLevel, core.mOutSideLevel);
  const Lane half = LaneOf(0.5f), invLevelScale = LaneOf(kInvLevelScale);
  auto envelopeStep = [&](int i) __attribute__((always_inline)) {
    means = Add(means, PairAt(&s.increments[2 * i]));
    const Lane sideMean = SecondOf(means);
    const Lane levelTarget = IfLess(means, sideMean, Sub(means, sideMean));
    // Both candidate updates of each envelope are formed beside its comparison, which keeps the
    // comparison off the recursion's path.
    const Lane fastStep = Sub(levelTarget, fastLane);
    const Lane fastFallen = Add(fastLane, Mul(fastStep, half));
    const Lane fastRisen = Add(fastLane, Mul(fastStep, LaneOf(core.mFastCoeff)));
    fastLane = IfAtLeast(fastLane, levelTarget, fastFallen, fastRisen);
    const Lane fastMin = LowerOf(levelTarget, fastLane);
    const Lane slowStep = Sub(fastMin, slowLane);
    const Lane slowAttacked = Add(slowLane, Mul(slowStep, LaneOf(core.mAttackCoeff)));
    const Lane slowReleased = Add(slowLane, Mul(slowStep, LaneOf(core.mReleaseCoeff)));
    slowLane = IfAtLeast(slowLane, fastMin, slowAttacked, slowReleased);
    Put(&s.gainArg[i], Mul(LowerOf(fastMin, slowLane), invLevelScale));
    // The output stage's words are read here, one per frame, where the envelope recursion leaves
    // the processor idle, so that the output stage can run as one vector loop.
    s.bypass[i] = core.mBypass;
    s.limiterDisabled[i] = core.mLimiterDisabled;
    s.trimGain[i] = core.mTrimGain;
  };

  // Output-level smoothing of one frame of the previous chunk.
  auto smoothingStep = [&](int i) __attribute__((always_inline)) {
    outLevels = Add(outLevels, Mul(Sub(PairAt(&s.outLevels[2 * i]), outLevels), Both(core.mFastCoeff)));
  };

  const int chunks = (nFrames + kChunkFrames - 1) / kChunkFrames;
  auto chunkFrames = [&](int k) { return k < chunks ? std::min(kChunkFrames, nFrames - k * kChunkFrames) : 0; };

  // The front end runs one chunk ahead.
  if (chunks > 0) {
    const int n = chunkFrames(0);
    for (int i = 0; i < n; ++i) lowpassStep(0, s.front[0], i);
    frontEndRest(s.front[0], n);
  }
  int pending = 0;  // output levels of the previous chunk not yet smoothed
  for (int k = 0; k < chunks; ++k) {
    const int first = k * kChunkFrames;
    const int n = chunkFrames(k);
    const int nextFrames = chunkFrames(k + 1);
    FrontEnd& current = s.front[k & 1];
    FrontEnd& next = s.front[(k + 1) & 1];

    // The level history. The levels that leave the window were written a whole window earlier (the
    // window is longer than a chunk), so the chunk's reads and writes form at most two runs, each
    // entry read before it is written, and the means' increments are frame-independent.
    for (int i = 0; i < n;) {
      const int run = std::min(n - i, historyLength - historyPos);
      Spanwright2Core::Frame* history = core.mLevelHistory + historyPos;
      for (int j = 0; j < run; ++j) {
        const float midLevel = current.levels[2 * (i + j)], sideLevel = current.levels[2 * (i + j) + 1];
        const Spanwright2Core::Frame leaving = history[j];
        s.increments[2 * (i + j)] = (midLevel - leaving.first) * historyScale;
        s.increments[2 * (i + j) + 1] = (sideLevel - leaving.second) * historyScale;
        history[j] = {midLevel, sideLevel};
      }
      i += run;
      historyPos += run;
      if (historyPos >= historyLength) historyPos = 0;
    }

    // The envelopes, the previous chunk's output smoothing and the next chunk's front end in one
    // loop: three short recursions whose latencies overlap.
    const int together = std::max(std::max(n, pending), nextFrames);
    const int nextFirst = first + kChunkFrames;
    int i = 0;
    for (const int all = std::min(std::min(n, pending), nextFrames); i < all; ++i) {
      envelopeStep(i);
      smoothingStep(i);
      lowpassStep(nextFirst, next, i);
    }
    for (; i < together; ++i) {
      if (i < n) envelopeStep(i);
      if (i < pending) smoothingStep(i);
      if (i < nextFrames) lowpassStep(nextFirst, next, i);
    }

    if (nextFrames > 0) frontEndRest(next, nextFrames);
    LimiterGains(math, s, n);
    OutputStage(core, current, s, outputs[0] + first, outputs[1] + first, n);
    // The analysis levels feed running sums that are never recomputed, so they use the kernel that
    // rounds as the C library does (frontEndRest); the output levels only drive a leaky smoothing
    // for the meter, where an ulp cannot build up.
    ToLevels(math.logFast, s.outLevels, 2 * n);
    pending = n;
  }
  for (int i = 0; i < pending; ++i) smoothingStep(i);

#ifdef SPANWRIGHT_HAS_MXCSR
  core.mLowpassStateL = _mm_cvtss_f32(lowpass);
  core.mLowpassStateR = _mm_cvtss_f32(_mm_shuffle_ps(lowpass, lowpass, _MM_SHUFFLE(1, 1, 1, 1)));
#else
  core.mLowpassStateL = lowpassL;
  core.mLowpassStateR = lowpassR;
#endif
  core.mDelayPos = delayPos;
  core.mMidMean = ValueOf(means);
  core.mSideMean = ValueOf(SecondOf(means));
  core.mFastEnvelope = ValueOf(fastLane);
  core.mSlowEnvelope = ValueOf(slowLane);
  core.mHistoryPos = historyPos;
  const float outMidLevel = ValueOf(outLevels);
  const float outSideLevel = ValueOf(SecondOf(outLevels));
  core.mOutMidLevel = outMidLevel;
  core.mOutSideLevel = outSideLevel;

  const float midAmp = expf(outMidLevel * kInvLevelScale);
  const float sideAmp = expf(outSideLevel * kInvLevelScale);
  core.mCorrelation = (midAmp >= sideAmp) ? 1.0f - sideAmp / midAmp : midAmp / sideAmp - 1.0f;
  core.mCorrelationMeter = (core.mCorrelation + 1.0f) * 0.5f;
  core.mMetersFresh = true;
}

void Spanwright2Core::ProcessBlock(double** inputs, double** outputs, int nFrames) {
  ProcessBlockWith(*this, vmath::KernelsFor(vmath::ActiveIsa()), inputs, outputs, nFrames);
}

}  // namespace spanwright
