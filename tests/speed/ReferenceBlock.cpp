// The straightforward per-sample block loop, kept as the reference that the shipped chunked block is
// checked and timed against: the same steps in the same order, one sample at a time, with the C
// library's logf, expf and powf. Runs on whatever thread the test or benchmark uses.
#include "ReferenceBlock.h"

#include <xmmintrin.h>

#include <cmath>

namespace spanwright {

namespace {

constexpr float kSilence = 1e-6f;          // bass-mono stage: quieter than this on both channels is silence
constexpr float kLevelFloor = 1e-7f;       // added before every logarithm
constexpr float kLevelScale = 0.868589f;   // 2 / ln 10: natural log -> level (twice the decimal log)
constexpr float kInvLevelScale = 1.1512926f;  // ln 10 / 2: level -> natural exponent
constexpr float kRegimeBoundary = 0.1f;
constexpr float kSideExponent = 0.67f;
constexpr float kMidExponent = -0.33f;
constexpr float kLowerRegimeMid = 2.1379621f;  // 0.1^-0.33: where the upper regime's mid factor ends
constexpr float kLargestInput = 1e7f;          // larger input amplitudes count as silence
constexpr unsigned kFlushToZero = 0x8000;
constexpr unsigned kDenormalsAreZero = 0x40;

// Flush-to-zero then denormals-are-zero on entry; on exit the caller's own setting of each comes back.
class ScopedDenormalModes {
 public:
  ScopedDenormalModes() : mCallerModes(_mm_getcsr() & (kFlushToZero | kDenormalsAreZero)) {
    _mm_setcsr(_mm_getcsr() | kFlushToZero);
    _mm_setcsr(_mm_getcsr() | kDenormalsAreZero);
  }
  ~ScopedDenormalModes() {
    _mm_setcsr((_mm_getcsr() & ~kFlushToZero) | (mCallerModes & kFlushToZero));
    _mm_setcsr((_mm_getcsr() & ~kDenormalsAreZero) | (mCallerModes & kDenormalsAreZero));
  }
  ScopedDenormalModes(const ScopedDenormalModes&) = delete;
  ScopedDenormalModes& operator=(const ScopedDenormalModes&) = delete;

 private:
  const unsigned mCallerModes;
};

inline float Level(float amplitude) { return kLevelScale * logf(fabsf(amplitude) + kLevelFloor); }

}  // namespace

void ReferenceProcessBlock(Spanwright2Core& core, double** inputs, double** outputs, int nFrames) {
  ScopedDenormalModes denormalModes;
  core.mBlockMinGain = 1.0f;

  for (int i = 0; i < nFrames; ++i) {
    float xL = static_cast<float>(inputs[0][i]);
    float xR = static_cast<float>(inputs[1][i]);
    // Beyond the largest input, or not a finite float (NaN, infinite, beyond the float range): silence.
    if (!(fabsf(xL) <= kLargestInput)) xL = 0.0f;
    if (!(fabsf(xR) <= kLargestInput)) xR = 0.0f;
    float yL, yR;

    if (core.mBypass == 0.0f) {
      // Bass mono: remove the low-passed difference from both channels; true silence resets the filters.
      if (fabsf(xL) < kSilence && fabsf(xR) < kSilence) {
        core.mLowpassStateL = 0.0f;
        core.mLowpassStateR = 0.0f;
      } else {
        const float a = core.mLowpassA, b = core.mLowpassB;
        core.mLowpassStateL = a * xL + b * core.mLowpassStateL;
        core.mLowpassStateR = a * xR + b * core.mLowpassStateR;
        if (!core.mBassMonoDisabled) {
          xL = xL - (core.mLowpassStateL - core.mLowpassStateR) * 0.5f;
          xR = xR + (core.mLowpassStateL - core.mLowpassStateR) * 0.5f;
        }
      }
      // Width matrix.
      const float m = (xL + xR) * core.mMidGain;
      const float s = (xL - xR) * core.mSideGain;
      yL = (m + s) * 0.5f;
      yR = (m - s) * 0.5f;
    } else {
      yL = xL;
      yR = xR;
    }

    // Look-ahead: read before write, so the delay is exactly the reported latency.
    const Spanwright2Core::Frame delayed = core.mDelayLine[core.mDelayPos];
    core.mDelayLine[core.mDelayPos] = {yL, yR};
    if (++core.mDelayPos >= core.mLatencySamples) core.mDelayPos = 0;

    // Level analysis of the undelayed pair, averaged over a window centred on the delayed sample.
    const float midLevel = Level(yL + yR);
    const float sideLevel = Level(yL - yR);
    const Spanwright2Core::Frame leaving = core.mLevelHistory[core.mHistoryPos];
    core.mLevelHistory[core.mHistoryPos] = {midLevel, sideLevel};
    if (++core.mHistoryPos >= core.mHistoryLength) core.mHistoryPos = 0;
    core.mSideMean = core.mSideMean + (sideLevel - leaving.second) * core.mHistoryScale;
    core.mMidMean = core.mMidMean + (midLevel - leaving.first) * core.mHistoryScale;

    // Limiter target: how far the averaged side level exceeds the averaged mid level (never positive).
    const float levelTarget = (core.mMidMean < core.mSideMean) ? core.mMidMean - core.mSideMean : 0.0f;
    if (core.mFastEnvelope >= levelTarget)
      core.mFastEnvelope = core.mFastEnvelope + (levelTarget - core.mFastEnvelope) * 0.5f;
    else
      core.mFastEnvelope = core.mFastEnvelope + (levelTarget - core.mFastEnvelope) * core.mFastCoeff;
    const float fastMin = (levelTarget < core.mFastEnvelope) ? levelTarget : core.mFastEnvelope;
    if (core.mSlowEnvelope >= fastMin)
      core.mSlowEnvelope = core.mSlowEnvelope + (fastMin - core.mSlowEnvelope) * core.mAttackCoeff;
    else
      core.mSlowEnvelope = core.mSlowEnvelope + (fastMin - core.mSlowEnvelope) * core.mReleaseCoeff;
    const float v = (fastMin < core.mSlowEnvelope) ? fastMin : core.mSlowEnvelope;
    core.mLimiterGain = expf(v * kInvLevelScale);

    float oL, oR;
    if (core.mBypass == 0.0f) {
      if (!core.mLimiterDisabled && core.mLimiterGain < 1.0f) {
        // Scale side against mid by the limiter gain; the mid lift stops at 0.1^-0.33.
        float mid = delayed.first + delayed.second;
        float side = delayed.first - delayed.second;
        if (core.mLimiterGain > kRegimeBoundary) {
          side = side * powf(core.mLimiterGain, kSideExponent);
          mid = mid * powf(core.mLimiterGain, kMidExponent);
        } else {
          side = side * (core.mLimiterGain * kLowerRegimeMid);
          mid = mid * kLowerRegimeMid;
        }
        oL = (mid + side) * 0.5f;
        oR = (mid - side) * 0.5f;
      } else {
        core.mLimiterGain = 1.0f;
        oL = delayed.first;
        oR = delayed.second;
      }
      oL = oL * core.mTrimGain;
      oR = oR * core.mTrimGain;
      if (core.mBlockMinGain > core.mLimiterGain) core.mBlockMinGain = core.mLimiterGain;
    } else {
      oL = delayed.first;
      oR = delayed.second;
    }

    outputs[0][i] = oL;
    outputs[1][i] = oR;

    core.mOutMidLevel = core.mOutMidLevel + (Level(oL + oR) - core.mOutMidLevel) * core.mFastCoeff;
    core.mOutSideLevel = core.mOutSideLevel + (Level(oL - oR) - core.mOutSideLevel) * core.mFastCoeff;
  }

  const float midAmp = expf(core.mOutMidLevel * kInvLevelScale);
  const float sideAmp = expf(core.mOutSideLevel * kInvLevelScale);
  core.mCorrelation = (midAmp >= sideAmp) ? 1.0f - sideAmp / midAmp : midAmp / sideAmp - 1.0f;
  core.mCorrelationMeter = (core.mCorrelation + 1.0f) * 0.5f;
  core.mMetersFresh = true;
}

}  // namespace spanwright
