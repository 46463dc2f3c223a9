// Coefficients, state clearing and the per-sample width processing. Threads as in Spanwright2Core.h.
// Built with -ffp-contract=off: every product and sum is rounded to float as written.
#include "Spanwright2Core.h"

#include <cmath>

#include "Spanwright2Params.h"

#if defined(__x86_64__) || defined(__i386__) || defined(_M_X64)
#include <xmmintrin.h>
#define SPANWRIGHT_HAS_MXCSR 1
#endif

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
constexpr float kSideGainExponent = 0.74745f;
constexpr float kMidGainBase = 1.1885f;
constexpr float kResetMean = 1e-8f;
constexpr float kStartMean = 1e-6f;
constexpr double kMinusTwoPi = -6.283185307179586;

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

// 4^x and 10^x. The VST3 build uses exp2 and a base-10 exponential, the AAX build general powers; the results
// agree to the last bit of a float.
inline float PowerOfFour(float x) {
#ifdef SPANWRIGHT_GENERAL_POWERS
  return powf(4.0f, x);
#else
  return exp2f(2.0f * x);
#endif
}

inline float PowerOfTen(float x) {
#ifdef SPANWRIGHT_GENERAL_POWERS
  return powf(10.0f, x);
#else
  return exp10f(x);
#endif
}

inline float Level(float amplitude) { return kLevelScale * logf(fabsf(amplitude) + kLevelFloor); }

}  // namespace

Spanwright2Core::Spanwright2Core() {
  // Parameter mirrors at the parameters' defaults.
  mWidthPercent = 100.0f;
  mGainTrim = 0.0f;
  mFrequency = 90.0f;
  mBypass = 0.0f;
  mBassMonoDisabled = false;
  mLimiterDisabled = false;
  mSpeed = 0.5f;
  mWidth = 1.0f;
  mLatencySamples = 0;
  mCorrelation = 0.0f;
  mMetersFresh = false;
  mEditorReady = false;
  // Everything rate-dependent as a reset at 44100 Hz leaves it (this also clears the state) ...
  Reset(44100.0);
  UpdateWidthGains();
  UpdateTrimGain();
  // ... except the running means, which start slightly higher than a reset leaves them.
  mSideMean = kStartMean;
  mMidMean = kStartMean;
}

int Spanwright2Core::LatencyForSampleRate(float sampleRate) {
  if (sampleRate >= 176400.0f) return 2000;
  if (sampleRate >= 88200.0f) return 1000;
  return 500;  // also for a rate that is not a number
}

int Spanwright2Core::Reset(double sampleRate) {
  const float sr = static_cast<float>(sampleRate);
  mSampleRate = sr;
  mLatencySamples = LatencyForSampleRate(sr);
  mHistoryLength = static_cast<int>(2.0f * static_cast<float>(mLatencySamples) + 1.0f);
  mHistoryScale = 1.0f / static_cast<float>(mHistoryLength + 1);
  ClearState();
  mRateScale = 44100.0f / sr;
  mFastCoeff = 0.0005f * mRateScale;
  UpdateReleaseCoeff();
  mAttackCoeff = 4.0f * mReleaseCoeff;
  UpdateLowpass();
  UpdateWidthGains();
  return mLatencySamples;
}

void Spanwright2Core::Activate(bool active) {
  if (active) ClearState();
}

void Spanwright2Core::ClearState() {
  mFastEnvelope = 0.0f;
  mSlowEnvelope = 0.0f;
  for (Frame& f : mDelayLine) f = {0.0f, 0.0f};
  for (Frame& f : mLevelHistory) f = {0.0f, 0.0f};
  mBlockMinGain = 1.0f;
  mLimiterGain = 1.0f;
  mHistoryPos = 0;
  mDelayPos = 0;
  mLowpassStateL = 0.0f;
  mLowpassStateR = 0.0f;
  mSideMean = kResetMean;
  mMidMean = kResetMean;
  mOutMidLevel = 0.0f;
  mOutSideLevel = 0.0f;
  mCorrelationMeter = 0.5f;
}

void Spanwright2Core::UpdateReleaseCoeff() {
  // Speed 0.5 is the nominal release; each 0.5 of Speed doubles or halves it.
  mReleaseCoeff = PowerOfFour(mSpeed - 0.5f) * (mRateScale * 0.0001f);
}

void Spanwright2Core::UpdateLowpass() {
  const double b = std::exp(static_cast<double>(mFrequency.load()) * kMinusTwoPi / static_cast<double>(mSampleRate.load()));
  mLowpassB = static_cast<float>(b);
  mLowpassA = 1.0f - mLowpassB;
}

void Spanwright2Core::UpdateWidthGains() {
  // The mid gain rises as the side gain falls, keeping narrowed material at a similar loudness.
  mSideGain = powf(mWidth, kSideGainExponent);
  mMidGain = powf(kMidGainBase, 1.0f - mWidth);
}

void Spanwright2Core::UpdateTrimGain() { mTrimGain = PowerOfTen(mGainTrim / 20.0f); }

void Spanwright2Core::ParamChanged(int paramIdx, double value) {
  switch (paramIdx) {
    case kWidth:
      mWidth = static_cast<float>(value / 100.0);
      UpdateWidthGains();
      break;
    case kCorrelationLimiter:
      mLimiterDisabled = value != 0.0;
      break;
    case kBypass:
      mBypass = static_cast<float>(value);
      break;
    case kSpeed:
      // Only the release follows Speed at once; the attack keeps the last reset's value.
      mSpeed = static_cast<float>(value);
      UpdateReleaseCoeff();
      break;
    case kFrequency:
      mFrequency = static_cast<float>(value);
      UpdateLowpass();
      break;
    case kBassMono:
      mBassMonoDisabled = value != 0.0;
      break;
    case kGainTrim:
      mGainTrim = static_cast<float>(value);
      UpdateTrimGain();
      break;
    default:
      break;
  }
}

void Spanwright2Core::ProcessBlock(double** inputs, double** outputs, int nFrames) {
  ScopedDenormalModes denormalModes;
  mBlockMinGain = 1.0f;

  for (int i = 0; i < nFrames; ++i) {
    float xL = static_cast<float>(inputs[0][i]);
    float xR = static_cast<float>(inputs[1][i]);
    float yL, yR;

    if (mBypass == 0.0f) {
      // Bass mono: remove the low-passed difference from both channels; true silence resets the filters.
      if (fabsf(xL) < kSilence && fabsf(xR) < kSilence) {
        mLowpassStateL = 0.0f;
        mLowpassStateR = 0.0f;
      } else {
        const float a = mLowpassA, b = mLowpassB;
        mLowpassStateL = a * xL + b * mLowpassStateL;
        mLowpassStateR = a * xR + b * mLowpassStateR;
        if (!mBassMonoDisabled) {
          xL = xL - (mLowpassStateL - mLowpassStateR) * 0.5f;
          xR = xR + (mLowpassStateL - mLowpassStateR) * 0.5f;
        }
      }
      // Width matrix.
      const float m = (xL + xR) * mMidGain;
      const float s = (xL - xR) * mSideGain;
      yL = (m + s) * 0.5f;
      yR = (m - s) * 0.5f;
    } else {
      yL = xL;
      yR = xR;
    }

    // Look-ahead: read before write, so the delay is exactly the reported latency.
    const Frame delayed = mDelayLine[mDelayPos];
    mDelayLine[mDelayPos] = {yL, yR};
    if (++mDelayPos >= mLatencySamples) mDelayPos = 0;

    // Level analysis of the undelayed pair, averaged over a window centred on the delayed sample.
    const float midLevel = Level(yL + yR);
    const float sideLevel = Level(yL - yR);
    const Frame leaving = mLevelHistory[mHistoryPos];
    mLevelHistory[mHistoryPos] = {midLevel, sideLevel};
    if (++mHistoryPos >= mHistoryLength) mHistoryPos = 0;
    mSideMean = mSideMean + (sideLevel - leaving.second) * mHistoryScale;
    mMidMean = mMidMean + (midLevel - leaving.first) * mHistoryScale;

    // Limiter target: how far the averaged side level exceeds the averaged mid level (never positive).
    const float levelTarget = (mMidMean < mSideMean) ? mMidMean - mSideMean : 0.0f;
    if (mFastEnvelope >= levelTarget)
      mFastEnvelope = mFastEnvelope + (levelTarget - mFastEnvelope) * 0.5f;
    else
      mFastEnvelope = mFastEnvelope + (levelTarget - mFastEnvelope) * mFastCoeff;
    const float fastMin = (levelTarget < mFastEnvelope) ? levelTarget : mFastEnvelope;
    if (mSlowEnvelope >= fastMin)
      mSlowEnvelope = mSlowEnvelope + (fastMin - mSlowEnvelope) * mAttackCoeff;
    else
      mSlowEnvelope = mSlowEnvelope + (fastMin - mSlowEnvelope) * mReleaseCoeff;
    const float v = (fastMin < mSlowEnvelope) ? fastMin : mSlowEnvelope;
    mLimiterGain = expf(v * kInvLevelScale);

    float oL, oR;
    if (mBypass == 0.0f) {
      if (!mLimiterDisabled && mLimiterGain < 1.0f) {
        // Scale side against mid by the limiter gain; the mid lift stops at 0.1^-0.33.
        float mid = delayed.first + delayed.second;
        float side = delayed.first - delayed.second;
        if (mLimiterGain > kRegimeBoundary) {
          side = side * powf(mLimiterGain, kSideExponent);
          mid = mid * powf(mLimiterGain, kMidExponent);
        } else {
          side = side * (mLimiterGain * kLowerRegimeMid);
          mid = mid * kLowerRegimeMid;
        }
        oL = (mid + side) * 0.5f;
        oR = (mid - side) * 0.5f;
      } else {
        mLimiterGain = 1.0f;
        oL = delayed.first;
        oR = delayed.second;
      }
      oL = oL * mTrimGain;
      oR = oR * mTrimGain;
      if (mBlockMinGain > mLimiterGain) mBlockMinGain = mLimiterGain;
    } else {
      oL = delayed.first;
      oR = delayed.second;
    }

    outputs[0][i] = oL;
    outputs[1][i] = oR;

    mOutMidLevel = mOutMidLevel + (Level(oL + oR) - mOutMidLevel) * mFastCoeff;
    mOutSideLevel = mOutSideLevel + (Level(oL - oR) - mOutSideLevel) * mFastCoeff;
  }

  const float midAmp = expf(mOutMidLevel * kInvLevelScale);
  const float sideAmp = expf(mOutSideLevel * kInvLevelScale);
  mCorrelation = (midAmp >= sideAmp) ? 1.0f - sideAmp / midAmp : midAmp / sideAmp - 1.0f;
  mCorrelationMeter = (mCorrelation + 1.0f) * 0.5f;
  mMetersFresh = true;
}

}  // namespace spanwright
