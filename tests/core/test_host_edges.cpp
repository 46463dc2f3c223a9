// The plug-in class under a host that misbehaves or switches its own bypass: positions and lengths left out of
// range by a reset racing a block, the meters while the host bypasses, and samples that are not finite numbers
// or beyond the largest input against the reference model. One thread plays the host.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "ReferenceModel.h"
#include "TestInstance.h"

using namespace spanwright;
using testing_support::Noise;
using testing_support::Prepared;
using testing_support::Process;
using testing_support::SetParam;
using testing_support::StereoBuffer;
using testing_support::UlpsApart;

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

// The largest input the block processes is 1e7 (+140 dBFS). A sample at it, or a double that rounds to it, is
// processed as the model processes it (with the own Bypass on, it comes out one latency later bit for bit); the
// next float above, or a double that rounds there, counts as silence: every output bit as with 0 in its place.
// The width is 200 %, where an opposite pair makes the largest side.
TEST(HostEdges, TheLargestInputIsProcessedAndTheNextFloatAboveCountsAsSilence) {
  constexpr double kMaxOutputUlps = 48;  // the shipped kernels against the model's C library functions
  const float largest = 1e7f, above = std::nextafter(largest, 2.0f * largest);
  struct Case {
    const char* what;
    double value;
    bool processed;
  };
  const Case cases[] = {
      {"the largest input", largest, true},
      {"the largest input, negative", -largest, true},
      {"a double that rounds to the largest input", 10000000.4, true},
      {"the next float above", above, false},
      {"the next float above, negative", -above, false},
      {"a double that rounds to the next float above", 10000000.6, false},
      {"a finite float far beyond", 1.8e38, false},
  };
  constexpr int kOpposite = 1000, kOneChannel = 4000;
  for (const Case& c : cases) {
    for (float bypass : {0.0f, 1.0f}) {
      const std::string what = std::string(c.what) + (bypass != 0.0f ? ", own Bypass on" : "");
      StereoBuffer in = Noise(9000, 6);
      StereoBuffer zeroed = in;
      in.left[kOpposite] = c.value;
      in.right[kOpposite] = -c.value;
      in.right[kOneChannel] = c.value;
      zeroed.left[kOpposite] = zeroed.right[kOpposite] = zeroed.right[kOneChannel] = 0.0;
      Prepared p, q;
      for (Spanwright2* plug : {&p.plug, &q.plug}) {
        SetParam(*plug, kWidth, 200);
        SetParam(*plug, kBypass, bypass);
      }
      const int latency = p.plug.GetLatency();
      const StereoBuffer out = Process(p.plug, in, 512);
      const StereoBuffer outZeroed = Process(q.plug, zeroed, 512);
      for (int i = 0; i < out.Frames(); ++i)
        ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << what << ": frame " << i;
      if (!c.processed) {
        for (int i = 0; i < out.Frames(); ++i) {
          ASSERT_EQ(out.left[i], outZeroed.left[i]) << what << ": frame " << i;
          ASSERT_EQ(out.right[i], outZeroed.right[i]) << what << ": frame " << i;
        }
        continue;
      }
      if (bypass != 0.0f) {
        EXPECT_EQ(out.left[kOpposite + latency], static_cast<float>(c.value)) << what;
        EXPECT_EQ(out.right[kOpposite + latency], -static_cast<float>(c.value)) << what;
        EXPECT_EQ(out.right[kOneChannel + latency], static_cast<float>(c.value)) << what;
      }
      reference::Params params;
      params.widthPercent = 200;
      params.bypass = bypass;
      reference::WidthModel model;
      model.Reset(48000, params);
      const unsigned csr = _mm_getcsr();
      _mm_setcsr(csr | 0x8040);  // flush-to-zero and denormals-are-zero, as in the block
      double worst = 0;
      int worstFrame = 0;
      for (int i = 0; i < in.Frames(); ++i) {
        double l, r;
        model.Step(in.left[i], in.right[i], l, r);
        const double scale = std::fmax(std::fabs(l), std::fabs(r));
        const double ulps = std::fmax(UlpsApart(l, out.left[i], scale), UlpsApart(r, out.right[i], scale));
        if (ulps > worst) {
          worst = ulps;
          worstFrame = i;
        }
      }
      _mm_setcsr(csr);
      EXPECT_LE(worst, kMaxOutputUlps) << what << ": frame " << worstFrame;
      RecordProperty("worst_ulps_" + what, std::to_string(worst));
      EXPECT_NE(out.left[kOpposite + latency], outZeroed.left[kOpposite + latency]) << what << ": not processed";
    }
  }
}
