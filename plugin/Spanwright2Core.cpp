// Coefficients and state clearing; the block processing is in Spanwright2Block.cpp. Threads as in
// Spanwright2Core.h.
// Built with -ffp-contract=off: every product and sum is rounded to float as written.
#include "Spanwright2Core.h"

#include <cmath>

#include "Spanwright2Params.h"

namespace spanwright {

namespace {

constexpr float kSideGainExponent = 0.74745f;
constexpr float kMidGainBase = 1.1885f;
constexpr float kResetMean = 1e-8f;
constexpr float kStartMean = 1e-6f;
constexpr double kMinusTwoPi = -6.283185307179586;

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
  ClearSignalState();
  mBlockMinGain = 1.0f;
  mOutMidLevel = 0.0f;
  mOutSideLevel = 0.0f;
  mCorrelationMeter = 0.5f;
}

void Spanwright2Core::ClearSignalState() {
  mFastEnvelope = 0.0f;
  mSlowEnvelope = 0.0f;
  for (Frame& f : mDelayLine) f = {0.0f, 0.0f};
  for (Frame& f : mLevelHistory) f = {0.0f, 0.0f};
  mLimiterGain = 1.0f;
  mHistoryPos = 0;
  mDelayPos = 0;
  mLowpassStateL = 0.0f;
  mLowpassStateR = 0.0f;
  mSideMean = kResetMean;
  mMidMean = kResetMean;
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

// ProcessBlock: Spanwright2Block.cpp.

}  // namespace spanwright
