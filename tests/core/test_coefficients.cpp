// Rate-dependent lengths and coefficients, parameter-derived gains, the state clearing and latency reports.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestInstance.h"

using namespace spanwright;
using testing_support::SetParam;

// A constructed instance already holds the 44.1 kHz lengths and coefficients and the
// default-parameter gains before any SetupProcessing.
TEST(Coefficients, StartingValuesAreThoseOf44100Hz) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  const Spanwright2Core& c = plug.Core();
  EXPECT_EQ(c.mLatencySamples, 500);
  EXPECT_EQ(c.mHistoryLength, 1001);
  EXPECT_EQ(c.mHistoryScale, 1.0f / 1002.0f);
  EXPECT_EQ(c.mSampleRate, 44100.0f);
  EXPECT_EQ(c.mRateScale, 1.0f);
  EXPECT_EQ(c.mFastCoeff, 0.0005f);
  EXPECT_EQ(c.mReleaseCoeff, 0.0001f);
  EXPECT_EQ(c.mAttackCoeff, 0.0004f);
  // exp(-2π·90/44100), compared with a tolerance for the double-to-float rounding.
  EXPECT_FLOAT_EQ(c.mLowpassB, 0.98725903f);
  EXPECT_FLOAT_EQ(c.mLowpassA, 0.01274097f);
  EXPECT_EQ(c.mSideGain, 1.0f);
  EXPECT_EQ(c.mMidGain, 1.0f);
  EXPECT_EQ(c.mTrimGain, 1.0f);
  EXPECT_EQ(c.mSideMean, 1e-6f) << "construction starts the means at 1e-6";
  EXPECT_EQ(c.mMidMean, 1e-6f);
  EXPECT_EQ(c.mCorrelationMeter, 0.5f);
  EXPECT_EQ(c.mBlockMinGain, 1.0f);
  EXPECT_EQ(c.mLimiterGain, 1.0f);
  EXPECT_FALSE(c.mMetersFresh);
  EXPECT_FALSE(c.mEditorReady);
}

// The cases sit on the band edges: 88199.99 and 176399 stay in the lower band, while 88200 and
// 176400 move up. A NaN rate falls into the 500-frame band.
TEST(Coefficients, LengthsAndFactorsPerSampleRate) {
  struct Case {
    double rate;
    int latency, window;
    float scale;
  };
  const Case cases[] = {
      {44100, 500, 1001, 1.0f / 1002}, {48000, 500, 1001, 1.0f / 1002}, {88199.99, 500, 1001, 1.0f / 1002},
      {88200, 1000, 2001, 1.0f / 2002}, {96000, 1000, 2001, 1.0f / 2002}, {176399, 1000, 2001, 1.0f / 2002},
      {176400, 2000, 4001, 1.0f / 4002}, {192000, 2000, 4001, 1.0f / 4002}, {384000, 2000, 4001, 1.0f / 4002},
      {std::numeric_limits<double>::quiet_NaN(), 500, 1001, 1.0f / 1002},
  };
  for (const Case& k : cases) {
    Spanwright2 plug{iplug::InstanceInfo{}};
    plug.SetupProcessing(k.rate, 512);
    const Spanwright2Core& c = plug.Core();
    EXPECT_EQ(c.mLatencySamples, k.latency) << k.rate;
    EXPECT_EQ(plug.GetLatency(), k.latency) << k.rate;
    EXPECT_EQ(c.mHistoryLength, k.window) << k.rate;
    EXPECT_EQ(c.mHistoryScale, k.scale) << k.rate;
    // With a NaN rate the expected rateScale would itself be NaN, which no comparison matches, so
    // only the lengths are checked.
    if (std::isnan(k.rate)) continue;
    const float sr = static_cast<float>(k.rate);
    const float rateScale = 44100.0f / sr;
    EXPECT_EQ(c.mRateScale, rateScale) << k.rate;
    EXPECT_EQ(c.mFastCoeff, 0.0005f * rateScale) << k.rate;
    EXPECT_FLOAT_EQ(c.mReleaseCoeff, 0.0001f * rateScale) << k.rate;
    EXPECT_FLOAT_EQ(c.mAttackCoeff, 0.0004f * rateScale) << k.rate;
    EXPECT_FLOAT_EQ(c.mLowpassB, static_cast<float>(std::exp(-2.0 * M_PI * 90.0 / k.rate))) << k.rate;
  }
}

// 44100/48000 = 0.91875, and fastCoeff is 0.0005·0.91875.
TEST(Coefficients, FiguresAt48kHz) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  plug.SetupProcessing(48000, 512);
  EXPECT_FLOAT_EQ(plug.Core().mRateScale, 0.91875f);
  EXPECT_FLOAT_EQ(plug.Core().mFastCoeff, 0.000459375f);
  EXPECT_FLOAT_EQ(plug.Core().mLowpassB, 0.98828816f);
}

// A Frequency change recomputes the low-pass from the rate of the most recent SetupProcessing,
// here 96 kHz, and must match exactly the double exp rounded to float.
TEST(Coefficients, LowpassFollowsFrequencyAtTheLastResetRate) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  plug.SetupProcessing(96000, 512);
  SetParam(plug, kFrequency, 300);
  const float expected = static_cast<float>(std::exp(300.0 * -6.283185307179586 / 96000.0));
  EXPECT_EQ(plug.Core().mLowpassB, expected);
  EXPECT_EQ(plug.Core().mLowpassA, 1.0f - expected);
}

// The first setup reports once. 48000 and 44100 Hz both give 500 frames, so those setups add no
// report; 96 kHz changes the latency to 1000 and reports again.
TEST(Coefficients, LatencyIsReportedOnlyWhenItChanges) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  plug.SetupProcessing(48000, 512);
  EXPECT_EQ(plug.LatencyReports(), 1);
  plug.SetupProcessing(48000, 512);
  plug.SetupProcessing(44100, 256);
  EXPECT_EQ(plug.LatencyReports(), 1);
  plug.SetupProcessing(96000, 512);
  EXPECT_EQ(plug.LatencyReports(), 2);
  EXPECT_EQ(plug.GetLatency(), 1000);
  plug.OnActivate(true);
  EXPECT_EQ(plug.LatencyReports(), 2) << "activation reports only a differing latency";
}

// A Speed change recomputes only the release: speed 1 gives 0.0002 and speed 0 gives 0.00005 at
// 44.1 kHz. The attack keeps 4·0.0001 from the last setup until the next SetupProcessing makes it
// 4·0.0002 = 0.0008.
TEST(Coefficients, AttackKeepsTheLastResetsSpeedUntilTheNextReset) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  plug.SetupProcessing(44100, 512);
  SetParam(plug, kSpeed, 1.0);
  EXPECT_FLOAT_EQ(plug.Core().mReleaseCoeff, 0.0002f);
  EXPECT_FLOAT_EQ(plug.Core().mAttackCoeff, 0.0004f);
  SetParam(plug, kSpeed, 0.0);
  EXPECT_FLOAT_EQ(plug.Core().mReleaseCoeff, 0.00005f);
  SetParam(plug, kSpeed, 1.0);
  plug.SetupProcessing(44100, 512);
  EXPECT_FLOAT_EQ(plug.Core().mAttackCoeff, 0.0008f);
  EXPECT_EQ(plug.Core().mAttackCoeff, 4.0f * plug.Core().mReleaseCoeff);
}

// For example, width 200 % gives side 2^0.74745 ≈ 1.6788 and mid 1/1.1885 ≈ 0.8414; trim ±5 dB
// gives 10^(±0.25).
TEST(Coefficients, WidthAndTrimGainExamples) {
  struct Case {
    int idx;
    double value;
    float side, mid, trim;
  };
  const Case cases[] = {
      {kWidth, 0, 0.0f, 1.1885f, 1.0f},
      {kWidth, 100, 1.0f, 1.0f, 1.0f},
      {kWidth, 200, 1.6788229f, 0.8413967f, 1.0f},
      {kGainTrim, -5, 1.0f, 1.0f, 0.56234133f},
      {kGainTrim, 5, 1.0f, 1.0f, 1.7782794f},
  };
  for (const Case& k : cases) {
    Spanwright2 plug{iplug::InstanceInfo{}};
    SetParam(plug, k.idx, k.value);
    EXPECT_FLOAT_EQ(plug.Core().mSideGain, k.side) << k.idx << " " << k.value;
    EXPECT_FLOAT_EQ(plug.Core().mMidGain, k.mid) << k.idx << " " << k.value;
    EXPECT_FLOAT_EQ(plug.Core().mTrimGain, k.trim) << k.idx << " " << k.value;
  }
}

// The switches are inverted: a value of 1 turns the limiter or bass mono off, and Bypass is kept
// as a float.
TEST(Coefficients, SwitchesReadOneAsFeatureOff) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  SetParam(plug, kCorrelationLimiter, 1);
  SetParam(plug, kBassMono, 1);
  SetParam(plug, kBypass, 1);
  EXPECT_TRUE(plug.Core().mLimiterDisabled);
  EXPECT_TRUE(plug.Core().mBassMonoDisabled);
  EXPECT_EQ(plug.Core().mBypass, 1.0f);
  SetParam(plug, kCorrelationLimiter, 0);
  SetParam(plug, kBassMono, 0);
  EXPECT_FALSE(plug.Core().mLimiterDisabled);
  EXPECT_FALSE(plug.Core().mBassMonoDisabled);
}

// Indices 7 and -1 fall outside the parameter list; both the plug-in hook and the core's
// ParamChanged must ignore them and leave width at 1.0 and trim at 0.
TEST(Coefficients, UnknownParameterIndicesChangeNothing) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  plug.OnParamChange(7);
  plug.OnParamChange(-1);
  plug.Core().ParamChanged(7, 50);
  plug.Core().ParamChanged(-1, 50);
  EXPECT_EQ(plug.Core().mWidth, 1.0f);
  EXPECT_EQ(plug.Core().mGainTrim, 0.0f);
}

namespace {

// Runs a wide signal so the state carries something worth clearing.
void Dirty(Spanwright2& plug) {
  // The channels are nearly opposite (right is about -left plus 0.01), which makes a large side,
  // so the envelopes, means and meters all leave their cleared values.
  testing_support::StereoBuffer in(3000);
  for (int i = 0; i < in.Frames(); ++i) {
    in.left[i] = std::sin(i * 0.01);
    in.right[i] = -std::sin(i * 0.01) + 0.01;
  }
  testing_support::Process(plug, in, 512);
}

}  // namespace

TEST(StateClearing, ResetAndActivationClearTheSameStateAndKeepTheCoefficients) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  plug.SetupProcessing(48000, 512);
  SetParam(plug, kSpeed, 1.0);
  Dirty(plug);
  const Spanwright2Core& c = plug.Core();
  // These guards make sure Dirty really moved the state; otherwise the clearing checks below would
  // pass without testing anything.
  ASSERT_NE(c.mSlowEnvelope, 0.0f);
  ASSERT_NE(c.mCorrelationMeter, 0.5f);
  const float attack = c.mAttackCoeff, release = c.mReleaseCoeff;

  // After activation every envelope, mean, level, position, filter state and buffer slot must hold
  // its cleared value.
  plug.OnActivate(true);
  EXPECT_EQ(c.mFastEnvelope, 0.0f);
  EXPECT_EQ(c.mSlowEnvelope, 0.0f);
  EXPECT_EQ(c.mSideMean, 1e-8f) << "cleared means are 1e-8, not 0 or 1e-6";
  EXPECT_EQ(c.mMidMean, 1e-8f);
  EXPECT_EQ(c.mOutMidLevel, 0.0f);
  EXPECT_EQ(c.mOutSideLevel, 0.0f);
  EXPECT_EQ(c.mCorrelationMeter, 0.5f);
  EXPECT_EQ(c.mBlockMinGain, 1.0f);
  EXPECT_EQ(c.mLimiterGain, 1.0f);
  EXPECT_EQ(c.mDelayPos, 0);
  EXPECT_EQ(c.mHistoryPos, 0);
  EXPECT_EQ(c.mLowpassStateL, 0.0f);
  EXPECT_EQ(c.mLowpassStateR, 0.0f);
  // Each element is a pair of floats, so both halves are checked.
  for (const auto& f : c.mDelayLine) ASSERT_TRUE(f.first == 0.0f && f.second == 0.0f);
  for (const auto& f : c.mLevelHistory) ASSERT_TRUE(f.first == 0.0f && f.second == 0.0f);
  EXPECT_EQ(c.mAttackCoeff, attack) << "activation recomputes no coefficient";
  EXPECT_EQ(c.mReleaseCoeff, release);
}

// OnActivate(false) must leave the processing state, meter freshness and latency report count
// exactly as they were.
TEST(StateClearing, DeactivationChangesNothing) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  plug.SetupProcessing(48000, 512);
  Dirty(plug);
  const Spanwright2Core& c = plug.Core();
  const float slow = c.mSlowEnvelope, meter = c.mCorrelationMeter, minGain = c.mBlockMinGain, side = c.mSideMean;
  const int delayPos = c.mDelayPos;
  const bool fresh = c.mMetersFresh;
  plug.OnActivate(false);
  EXPECT_EQ(c.mSlowEnvelope, slow);
  EXPECT_EQ(c.mCorrelationMeter, meter);
  EXPECT_EQ(c.mBlockMinGain, minGain);
  EXPECT_EQ(c.mSideMean, side);
  EXPECT_EQ(c.mDelayPos, delayPos);
  EXPECT_EQ(c.mMetersFresh, fresh);
  EXPECT_EQ(plug.LatencyReports(), 1);
}
