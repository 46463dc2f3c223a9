// How the bundle shows values that lie half-way between two texts: away from zero, with and without decimals,
// whether the value comes as a host's normalised position or from a restored state. Main thread only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "PluginFixture.h"

using namespace testhost;

namespace {

class DisplayTextTest : public InstanceTest {
 protected:
  std::string Shown(uint32_t id, double normalized) {
    String128 s;
    std::memset(s, 0, sizeof s);
    EXPECT_EQ(kResultOk, plug->controller->getParamStringByValue(id, normalized, s));
    return Text(s);
  }
};

// Positions as a host sends them. Width is 200 x, GainTrim -5 + 10 x, Speed x, Frequency 30 x 10^x. A few of
// these land exactly on a half (0.5 %, 0.25 dB, 0.125), others an ulp or two beside it (100.5 % arrives as
// 100.49999999999999): both read as the half they stand for.
TEST_F(DisplayTextTest, HalvesGoAwayFromZeroWithOrWithoutDecimals) {
  struct Case {
    uint32_t id;
    double normalized;
    const char* text;
  } cases[] = {
      // Width, no decimals
      {0, 0.0025, "1"},
      {0, 0.0125, "3"},
      {0, 0.5025, "101"},
      {0, 0.5075, "102"},
      {0, 0.9975, "200"},
      {0, 0.502, "100"},
      {0, 0.503, "101"},
      // GainTrim, one decimal, both signs
      {6, 0.525, "0.3"},
      {6, 0.475, "-0.3"},
      {6, 0.535, "0.4"},
      {6, 0.465, "-0.4"},
      {6, 0.505, "0.1"},
      {6, 0.495, "-0.1"},
      {6, 0.745, "2.5"},
      {6, 0.005, "-5.0"},
      {6, 0.496, "0.0"},
      {6, 0.504, "0.0"},
      // Speed, two decimals
      {3, 0.125, "0.13"},
      {3, 0.145, "0.15"},
      {3, 0.005, "0.01"},
      {3, 0.375, "0.38"},
      {3, 0.124, "0.12"},
      // Frequency, no decimals, exponential
      {4, std::log10(94.5 / 30.0), "95"},
      {4, std::log10(90.5 / 30.0), "91"},
      {4, std::log10(150.5 / 30.0), "151"},
      {4, std::log10(150.4 / 30.0), "150"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "id " << c.id << " at " << c.normalized);
    EXPECT_EQ(c.text, Shown(c.id, c.normalized));
  }
}

// The same halves restored from a saved state, as exact plain values, then shown at the position the bundle
// reports for them.
TEST_F(DisplayTextTest, RestoredHalvesReadAsTheHostsPositionsDo) {
  const double values[7] = {101.5, 0, 0, 0.125, 94.5, 0, -2.25};
  std::vector<uint8_t> bytes(60, 0);
  for (int i = 0; i < 7; ++i) {
    uint64_t bits;
    std::memcpy(&bits, &values[i], 8);
    for (int b = 0; b < 8; ++b) bytes[i * 8 + b] = static_cast<uint8_t>(bits >> (8 * b));
  }
  MemoryStream in(bytes);
  ASSERT_EQ(kResultOk, plug->component->setState(&in));
  EXPECT_EQ("102", Shown(0, plug->controller->getParamNormalized(0)));
  EXPECT_EQ("0.13", Shown(3, plug->controller->getParamNormalized(3)));
  EXPECT_EQ("95", Shown(4, plug->controller->getParamNormalized(4)));
  EXPECT_EQ("-2.3", Shown(6, plug->controller->getParamNormalized(6)));
}

}  // namespace
