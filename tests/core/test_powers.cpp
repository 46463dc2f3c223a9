// The two powers the coefficients use, 4^x for the release and 10^x for the trim, in whichever form the build
// evaluates them (exp2 and a base-10 exponential, or general powers): each result lies within one float step of
// the exact power of its float argument, so that the two builds agree to the last bit. Single-threaded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "TestInstance.h"

using namespace spanwright;
using testing_support::FloatBits;
using testing_support::SetParam;

namespace {

// Distance in float steps between two positive floats.
int64_t StepsApart(float a, float b) {
  return std::llabs(static_cast<int64_t>(FloatBits(a)) - static_cast<int64_t>(FloatBits(b)));
}

TEST(Powers, TrimGainIsTenToTheTrimOverTwentyToTheLastBit) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  for (int hundredths = -500; hundredths <= 500; ++hundredths) {
    const double trimDb = hundredths / 100.0;
    SetParam(plug, kGainTrim, trimDb);
    const float exponent = static_cast<float>(trimDb) / 20.0f;
    const float exact = static_cast<float>(std::pow(10.0, static_cast<double>(exponent)));
    EXPECT_LE(StepsApart(plug.Core().mTrimGain, exact), 1) << trimDb << " dB";
  }
}

TEST(Powers, ReleaseIsFourToTheSpeedFromItsMiddleToTheLastBit) {
  for (double rateHz : {44100.0, 48000.0, 96000.0}) {
    Spanwright2 plug{iplug::InstanceInfo{}};
    plug.SetupProcessing(rateHz, 512);
    const float perSample = plug.Core().mRateScale * 0.0001f;
    for (int hundredths = 0; hundredths <= 100; ++hundredths) {
      const double speed = hundredths / 100.0;
      SetParam(plug, kSpeed, speed);
      const float exponent = static_cast<float>(speed) - 0.5f;
      const float power = static_cast<float>(std::pow(4.0, static_cast<double>(exponent)));
      // The product rounds once more: within one step of the product of the exact power.
      EXPECT_LE(StepsApart(plug.Core().mReleaseCoeff, power * perSample), 1) << rateHz << " Hz, speed " << speed;
    }
  }
}

}  // namespace
