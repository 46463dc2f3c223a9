// Value texts of continuous parameters: the nearest text with as many decimals as the step has, and one rule
// for a value half-way between two texts, whatever its sign and its number of decimals: away from zero. A value
// an ulp or two beside a half, as the normalised mappings deliver it, counts as the half. Single-threaded.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "TestInstance.h"

using namespace spanwright;

namespace {

std::string Display(const iplug::IParam& param, double value) {
  std::string text;
  param.GetDisplay(value, false, text);
  return text;
}

TEST(DisplayTexts, HalvesGoAwayFromZeroAtEveryPrecision) {
  struct Case {
    double step;
    double value;
    const char* text;
  } cases[] = {
      // No decimals
      {1.0, 100.5, "101"},
      {1.0, 101.5, "102"},
      {1.0, 0.5, "1"},
      {1.0, 1.5, "2"},
      {1.0, 2.5, "3"},
      {1.0, -0.5, "-1"},
      {1.0, -2.5, "-3"},
      {1.0, -101.5, "-102"},
      {1.0, 100.49999999999999, "101"},
      {1.0, -100.49999999999999, "-101"},
      {1.0, 100.4, "100"},
      {1.0, 100.6, "101"},
      {1.0, -0.4, "0"},
      {1.0, 0.0, "0"},
      {1.0, -0.0, "0"},
      // One decimal
      {0.1, 0.25, "0.3"},
      {0.1, -0.25, "-0.3"},
      {0.1, 0.35, "0.4"},
      {0.1, -0.35, "-0.4"},
      {0.1, 0.34999999999999964, "0.4"},
      {0.1, 0.05, "0.1"},
      {0.1, -0.05, "-0.1"},
      {0.1, 2.45, "2.5"},
      {0.1, 4.95, "5.0"},
      {0.1, -4.95, "-5.0"},
      {0.1, 0.04, "0.0"},
      {0.1, -0.04, "0.0"},
      {0.1, 0.2, "0.2"},
      {0.1, 9.96, "10.0"},
      // Two decimals
      {0.01, 0.125, "0.13"},
      {0.01, 0.145, "0.15"},
      {0.01, 0.005, "0.01"},
      {0.01, -0.005, "-0.01"},
      {0.01, 0.375, "0.38"},
      {0.01, 0.124, "0.12"},
      {0.01, 0.5, "0.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.step << ", value " << c.value);
    iplug::IParam param;
    param.InitDouble("p", 0.0, -1000.0, 1000.0, c.step);
    EXPECT_EQ(c.text, Display(param, c.value));
  }
}

// Far beyond where a half could be told apart from its neighbours, and a value that is no number.
TEST(DisplayTexts, LargeValuesAndNonNumbersKeepTheirForm) {
  iplug::IParam param;
  param.InitDouble("p", 0.0, -1e300, 1e300, 0.1);
  EXPECT_EQ("12345678.5", Display(param, 12345678.45));
  EXPECT_EQ(Display(param, 1e20), "100000000000000000000.0");
  EXPECT_EQ(Display(param, -1e20), "-100000000000000000000.0");
  const std::string nan = Display(param, std::numeric_limits<double>::quiet_NaN());
  EXPECT_NE(nan.find("nan"), std::string::npos);
}

// The plug-in's own parameters, set to exact plain values as a restored state or the value entry leaves them.
TEST(DisplayTexts, ThePlugInsParametersShowHalvesAwayFromZero) {
  Spanwright2 plug{iplug::InstanceInfo{}};
  struct Case {
    int idx;
    double value;
    const char* text;
  } cases[] = {
      {kWidth, 100.5, "101 %"},  {kWidth, 101.5, "102 %"},      {kWidth, 0.5, "1 %"},
      {kWidth, 199.5, "200 %"},  {kGainTrim, 0.25, "0.3 dB"},   {kGainTrim, -0.25, "-0.3 dB"},
      {kGainTrim, -4.95, "-5.0 dB"}, {kGainTrim, -0.04, "0.0 dB"}, {kSpeed, 0.125, "0.13"},
      {kSpeed, 0.005, "0.01"},   {kFrequency, 94.5, "95 Hz"},   {kFrequency, 90.5, "91 Hz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "parameter " << c.idx << " at " << c.value);
    plug.GetParam(c.idx)->Set(c.value);
    std::string text;
    plug.GetParam(c.idx)->GetDisplayWithLabel(text);
    EXPECT_EQ(c.text, text);
  }
}

}  // namespace
