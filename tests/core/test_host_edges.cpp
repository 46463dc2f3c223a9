// The plug-in class under a host that misbehaves or switches its own bypass: positions and lengths left out of
// range by a reset racing a block, the meters while the host bypasses, and samples that are not finite numbers
// against the reference model. One thread plays the host.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "ReferenceModel.h"
#include "TestInstance.h"

using namespace spanwright;
using testing_support::Noise;
using testing_support::Prepared;
using testing_support::Process;
using testing_support::SetParam;
using testing_support::StereoBuffer;

// A reset at another rate that overlaps a block can leave the look-ahead of one rate beside the positions of
// another. The block must stay inside its arrays whatever they hold (the sanitizer build checks every access)
// and leave the positions usable.
TEST(HostEdges, PositionsAndLengthsOutOfRangeStayInsideTheArrays) {
  struct Case {
    const char* what;
    int delayPos, latency, historyPos, historyLength;
  };
  const Case cases[] = {
      {"delay position past a shorter look-ahead", 1999, 500, 10, 1001},
      {"history position past a shorter window", 10, 500, 4000, 1001},
      {"negative positions", -7, 500, -1, 1001},
      {"look-ahead and window of two rates", 1500, 2000, 3000, 1001},
      {"lengths beyond the capacities", 4999, 5000, 8999, 9000},
      {"lengths of 0", 0, 0, 0, 0},
      {"negative lengths", 3, -500, 3, -1001},
  };
  for (const Case& c : cases) {
    Prepared p;
    Process(p.plug, Noise(3000, 1), 512);
    Spanwright2Core& core = p.plug.Core();
    core.mDelayPos = c.delayPos;
    core.mLatencySamples = c.latency;
    core.mHistoryPos = c.historyPos;
    core.mHistoryLength = c.historyLength;
    const StereoBuffer out = Process(p.plug, Noise(3000, 2), 512);
    for (int i = 0; i < out.Frames(); ++i)
      ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << c.what << ": frame " << i;
    EXPECT_GE(core.mDelayPos, 0) << c.what;
    EXPECT_LT(core.mDelayPos, Spanwright2Core::kDelayCapacityFrames) << c.what;
    EXPECT_GE(core.mHistoryPos, 0) << c.what;
    EXPECT_LT(core.mHistoryPos, Spanwright2Core::kHistoryCapacityFrames) << c.what;
  }
}

// While the host bypasses, the block is not run: the meters keep the values of the last processed block and are
// not marked fresh.
TEST(HostEdges, MetersHoldTheirValuesWhileTheHostBypasses) {
  Prepared p;
  StereoBuffer wide = Noise(4096, 3);
  for (int i = 0; i < wide.Frames(); ++i) wide.right[i] = -wide.left[i] + 0.01 * wide.right[i];
  p.plug.ProcessBuffers(wide.Ptrs(), wide.Ptrs(), wide.Frames());
  Spanwright2Core& core = p.plug.Core();
  const float correlation = core.mCorrelationMeter, blockMin = core.mBlockMinGain;
  ASSERT_LT(blockMin, 1.0f);
  core.mMetersFresh = false;

  p.plug.SetBypassed(true);
  for (int b = 0; b < 8; ++b) {
    StereoBuffer mono = Noise(512, 10 + b);
    mono.right = mono.left;
    p.plug.PassThroughBuffers(mono.Ptrs(), mono.Ptrs(), mono.Frames());
  }
  EXPECT_EQ(core.mCorrelationMeter, correlation);
  EXPECT_EQ(core.mBlockMinGain, blockMin);
  EXPECT_FALSE(core.mMetersFresh);

  p.plug.SetBypassed(false);
  StereoBuffer mono = Noise(512, 20);
  mono.right = mono.left;
  p.plug.ProcessBuffers(mono.Ptrs(), mono.Ptrs(), mono.Frames());
  EXPECT_TRUE(core.mMetersFresh) << "the meters follow again once the block runs";
}

// A sample that is not a finite float once converted counts as 0 from the input on, in the plug-in and in the
// model alike: the running means never freeze, and the two agree after it as before it.
TEST(HostEdges, NonFiniteSamplesMatchTheReferenceModelAsSilence) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  Prepared p(44100);
  reference::WidthModel model;
  model.Reset(44100, reference::Params{});
  StereoBuffer in = Noise(20000, 4);
  in.left[100] = nan;
  in.right[2000] = inf;
  in.left[5000] = -1e300;  // beyond the float range
  for (int i = 9000; i < 9100; ++i) in.left[i] = in.right[i] = nan;
  const StereoBuffer out = Process(p.plug, in, 512);
  EXPECT_TRUE(std::isfinite(p.plug.Core().mSideMean));
  EXPECT_TRUE(std::isfinite(p.plug.Core().mMidMean));
  for (int i = 0; i < in.Frames(); ++i) {
    double l, r;
    model.Step(in.left[i], in.right[i], l, r);
    ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << "frame " << i;
    ASSERT_NEAR(out.left[i], l, 1e-5) << "frame " << i;
    ASSERT_NEAR(out.right[i], r, 1e-5) << "frame " << i;
  }
}
