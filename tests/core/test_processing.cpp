// Block processing through the plug-in class: bypass and latency, silence, limiter regimes, meters, buffer
// aliasing, block splitting, floating-point modes and a long-signal comparison with the reference model.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <limits>
#include <random>

#include "ReferenceModel.h"
#include "TestInstance.h"

using namespace spanwright;
using testing_support::FloatFromBits;
using testing_support::Noise;
using testing_support::Prepared;
using testing_support::Process;
using testing_support::SetParam;
using testing_support::StereoBuffer;
using testing_support::UlpsApart;

namespace {

// These are the MXCSR control bits for flush-to-zero and denormals-are-zero.
constexpr unsigned kFTZ = 0x8000, kDAZ = 0x40;

// Mostly opposite channels with a small common part: the side dominates the mid by a wide margin.
StereoBuffer WideStereo(int frames, unsigned seed) {
  // Left becomes noise plus common and right becomes minus noise plus common. The mid is then 2 *
  // common, within ±0.02, while the side is about twice the noise.
  StereoBuffer b = Noise(frames, seed);
  // A different seed, so the common part does not follow the noise.
  std::mt19937 rng(seed + 1);
  std::uniform_real_distribution<double> dist(-0.01, 0.01);
  for (int i = 0; i < frames; ++i) {
    const double common = dist(rng);
    b.right[i] = -b.left[i] + common;
    b.left[i] += common;
  }
  return b;
}

}  // namespace

TEST(Processing, BypassGivesTheInputOfExactlyOneLatencyEarlierUntrimmed) {
  for (double rate : {44100.0, 96000.0, 192000.0}) {
    Prepared p(rate);
    // The trim and zero width would both change the output if they were applied, so an exact match
    // proves that bypass skips them.
    SetParam(p.plug, kBypass, 1);
    SetParam(p.plug, kGainTrim, 5);
    SetParam(p.plug, kWidth, 0);
    const int latency = p.plug.GetLatency();
    // Several latency spans plus an odd remainder, so the delayed output is checked across many
    // block boundaries.
    const StereoBuffer in = WideStereo(3 * latency + 123, 7);
    const StereoBuffer out = Process(p.plug, in, 100);
    for (int i = 0; i < in.Frames(); ++i) {
      // The expected sample is the input rounded to float, so the delay line stores floats, and
      // the first latency frames are silent.
      const double wantL = i < latency ? 0.0 : static_cast<float>(in.left[i - latency]);
      const double wantR = i < latency ? 0.0 : static_cast<float>(in.right[i - latency]);
      ASSERT_EQ(out.left[i], wantL) << rate << " frame " << i;
      ASSERT_EQ(out.right[i], wantR) << rate << " frame " << i;
    }
    EXPECT_EQ(p.plug.Core().mBlockMinGain, 1.0f) << "a bypassed block never lowers the block minimum";
    // An envelope well below zero on the opposite-leaning input shows the analysis ran during
    // bypass.
    EXPECT_LT(p.plug.Core().mSlowEnvelope, -0.5f) << "analysis and envelopes keep following the input";
  }
}

TEST(Processing, BypassKeepsTheLowpassStatesForWhenItEnds) {
  Prepared p;
  Process(p.plug, Noise(700, 3), 700);
  // The lowpass states from the unbypassed run are kept and compared after the bypassed blocks.
  const float stateL = p.plug.Core().mLowpassStateL, stateR = p.plug.Core().mLowpassStateR;
  SetParam(p.plug, kBypass, 1);
  Process(p.plug, Noise(300, 4), 300);
  EXPECT_EQ(p.plug.Core().mLowpassStateL, stateL);
  EXPECT_EQ(p.plug.Core().mLowpassStateR, stateR);
}

TEST(Processing, NaNBypassValueBypasses) {
  Prepared p;
  // Written straight into the core so that a NaN reaches the processing, since Set refuses NaN.
  p.plug.Core().mBypass = std::numeric_limits<float>::quiet_NaN();
  SetParam(p.plug, kGainTrim, 5);
  StereoBuffer in = Noise(1200, 5);
  const StereoBuffer out = Process(p.plug, in, 1200);
  // Frame 700 equals input frame 200, untrimmed: the 500-frame delay, with the trim of 5 dB
  // ignored.
  EXPECT_EQ(out.left[700], static_cast<float>(in.left[200]));
}

TEST(Processing, SilenceLimitsNothingAndReadsAsNeutralCorrelation) {
  Prepared p;
  const StereoBuffer out = Process(p.plug, StereoBuffer(5000), 512);
  for (int i = 0; i < out.Frames(); ++i) ASSERT_EQ(out.left[i], 0.0);
  EXPECT_EQ(p.plug.Core().mLimiterGain, 1.0f);
  EXPECT_EQ(p.plug.Core().mBlockMinGain, 1.0f);
  // With no signal the correlation reads 0, and the meter shows 0.5, the middle of its range.
  EXPECT_EQ(p.plug.Core().mCorrelation, 0.0f);
  EXPECT_EQ(p.plug.Core().mCorrelationMeter, 0.5f);
  EXPECT_TRUE(p.plug.Core().mMetersFresh);
}

TEST(Processing, IdenticalChannelsDriveTheCorrelationTowardsOne) {
  Prepared p;
  StereoBuffer in = Noise(40000, 11);
  in.right = in.left;
  const StereoBuffer out = Process(p.plug, in, 512);
  EXPECT_GT(p.plug.Core().mCorrelation, 0.99f);
  EXPECT_GT(p.plug.Core().mCorrelationMeter, 0.995f);
  EXPECT_EQ(p.plug.Core().mBlockMinGain, 1.0f);
  // From frame 500 on, the delayed identical channels come out identical.
  for (int i = 500; i < out.Frames(); ++i) ASSERT_EQ(out.left[i], out.right[i]);
}

TEST(Processing, OppositeChannelsReachTheLowerLimiterRegime) {
  // Constant channels 0.5 + 2^-7 and -0.5 + 2^-7: mid 2^-6, side 1, exact in float. Bass mono is switched off so
  // the pair reaches the limiter untouched.
  Prepared p(44100);
  // A value of 1 switches bass mono off.
  SetParam(p.plug, kBassMono, 1);
  StereoBuffer in(60000);
  for (int i = 0; i < in.Frames(); ++i) {
    in.left[i] = 0.5 + 1.0 / 128;
    in.right[i] = -0.5 + 1.0 / 128;
  }
  const StereoBuffer out = Process(p.plug, in, 4096);
  const float gain = p.plug.Core().mLimiterGain;
  EXPECT_LT(gain, 0.1f);
  EXPECT_LT(p.plug.Core().mBlockMinGain, 0.1f);
  const int last = out.Frames() - 1;
  // Mid and side of the output in the same L+R and L-R form as the input's 2^-6 and 1.
  const float mid = static_cast<float>(out.left[last] + out.right[last]);
  const float side = static_cast<float>(out.left[last] - out.right[last]);
  // The expected mid is the input mid 2^-6 times the regime's mid factor. The side is the input
  // side 1 times the limiter gain and the same factor.
  EXPECT_NEAR(mid, 2.1379621f / 64.0f, 1e-7f) << "mid factor of the lower regime";
  EXPECT_NEAR(side, gain * 2.1379621f, 1e-6f) << "side factor: gain times the mid factor";
  EXPECT_LT(p.plug.Core().mCorrelation, 0.0f);
}

TEST(Processing, LimiterSwitchedOffKeepsUnityGainWhileTheEnvelopesFollow) {
  Prepared p;
  SetParam(p.plug, kCorrelationLimiter, 1);
  SetParam(p.plug, kBassMono, 1);
  SetParam(p.plug, kGainTrim, -5);
  const StereoBuffer in = WideStereo(20000, 13);
  const StereoBuffer out = Process(p.plug, in, 512);
  EXPECT_EQ(p.plug.Core().mLimiterGain, 1.0f);
  EXPECT_EQ(p.plug.Core().mBlockMinGain, 1.0f);
  // The slow envelope keeps following the wide input while the limiter is off.
  EXPECT_LT(p.plug.Core().mSlowEnvelope, -1.0f);
  const float trim = p.plug.Core().mTrimGain;
  // Width 100 passes the pair through the matrix; the output is the delayed pair times the trim.
  for (int i = 600; i < out.Frames(); i += 997) {
    // 500 frames back, the delay seen in the other tests. Stepping by 997 samples frames at many
    // offsets within the blocks.
    const float xL = static_cast<float>(in.left[i - 500]), xR = static_cast<float>(in.right[i - 500]);
    const float m = xL + xR, s = xL - xR;
    // At width 100 the mid/side matrix gives back (m + s) / 2 and (m - s) / 2. Each is then
    // trimmed, in float and in this order, so the comparison can be exact.
    ASSERT_EQ(out.left[i], ((m + s) * 0.5f) * trim) << i;
    ASSERT_EQ(out.right[i], ((m - s) * 0.5f) * trim) << i;
  }
  // Switching the limiter back on applies the envelope state at once.
  SetParam(p.plug, kCorrelationLimiter, 0);
  Process(p.plug, WideStereo(64, 14), 64);
  // One 64-frame block is enough to drop the block minimum below 0.5, so the stored envelope
  // applies at once without a new attack.
  EXPECT_LT(p.plug.Core().mBlockMinGain, 0.5f);
}

TEST(Processing, SilenceThresholdIsStrictAtItsExactBitPattern) {
  const float threshold = FloatFromBits(0x358637BD);
  // Guards the bit pattern: it must be exactly 1e-6f.
  ASSERT_EQ(threshold, 1e-6f);
  struct Case {
    double left, right;
    bool silent;
  };
  // A channel exactly at the threshold counts as sound. One float step below it counts as silence,
  // even with both channels at that level.
  const Case cases[] = {
      {threshold, 0.0, false},
      {0.0, -threshold, false},
      {std::nextafter(threshold, 0.0f), 0.0, true},
      {std::nextafter(threshold, 0.0f), -std::nextafter(threshold, 0.0f), true},
      {0.5, 0.0, false},
  };
  for (const Case& c : cases) {
    Prepared p;
    // The states start nonzero so that clearing them is visible; cleared states mark the block as
    // silent.
    p.plug.Core().mLowpassStateL = 0.25f;
    p.plug.Core().mLowpassStateR = 0.25f;
    StereoBuffer in(1);
    in.left[0] = c.left;
    in.right[0] = c.right;
    Process(p.plug, in, 1);
    const bool cleared = p.plug.Core().mLowpassStateL == 0.0f && p.plug.Core().mLowpassStateR == 0.0f;
    EXPECT_EQ(cleared, c.silent) << c.left << ", " << c.right;
  }
}

TEST(Processing, EmptyBlockRefreshesTheMetersFromTheStoredLevels) {
  Prepared p;
  Process(p.plug, WideStereo(3000, 17), 3000);
  ASSERT_LT(p.plug.Core().mBlockMinGain, 1.0f);
  const float meter = p.plug.Core().mCorrelationMeter;
  // Cleared by hand so the test can see the empty block set it again.
  p.plug.Core().mMetersFresh = false;
  double* none[2] = {nullptr, nullptr};
  // A zero-frame block with null channel pointers still resets the block minimum to 1 and marks
  // the meters fresh, but it keeps the meter's value.
  p.plug.ProcessBlock(none, none, 0);
  EXPECT_EQ(p.plug.Core().mBlockMinGain, 1.0f);
  EXPECT_EQ(p.plug.Core().mCorrelationMeter, meter);
  EXPECT_TRUE(p.plug.Core().mMetersFresh);
}

TEST(Processing, OutputsMayShareStorageWithInputs) {
  const StereoBuffer in = WideStereo(5000, 19);
  Prepared separate, inPlace, crossed;
  const StereoBuffer expected = Process(separate.plug, in, 256);

  StereoBuffer same = in;
  for (int start = 0; start < same.Frames(); start += 256) {
    const int n = std::min(256, same.Frames() - start);
    double* io[2] = {same.left.data() + start, same.right.data() + start};
    // Input and output are the same pointers, so each frame must be read before it is written
    // over.
    inPlace.plug.ProcessBlock(io, io, n);
  }
  EXPECT_EQ(same.left, expected.left);
  EXPECT_EQ(same.right, expected.right);

  // Left output written over the right input and the other way round.
  StereoBuffer swapped = in;
  for (int start = 0; start < swapped.Frames(); start += 256) {
    const int n = std::min(256, swapped.Frames() - start);
    double* ins[2] = {swapped.left.data() + start, swapped.right.data() + start};
    double* outs[2] = {swapped.right.data() + start, swapped.left.data() + start};
    // Outputs cross over the inputs: writing left must not spoil the right input still to be read.
    crossed.plug.ProcessBlock(ins, outs, n);
  }
  EXPECT_EQ(swapped.right, expected.left);
  EXPECT_EQ(swapped.left, expected.right);
}

// Block lengths are drawn from 0 to 700, so zero-length blocks are included, and the output and
// the meter must match one whole block bit for bit.
TEST(Processing, RandomBlockSplitsGiveTheSameOutputAsOneBlock) {
  const StereoBuffer in = WideStereo(20000, 23);
  Prepared whole, split;
  SetParam(whole.plug, kWidth, 170);
  SetParam(split.plug, kWidth, 170);
  const StereoBuffer expected = Process(whole.plug, in, in.Frames());
  StereoBuffer out(in.Frames());
  std::mt19937 rng(29);
  std::uniform_int_distribution<int> size(0, 700);
  for (int start = 0; start < in.Frames();) {
    const int n = std::min(size(rng), in.Frames() - start);
    // ProcessBlock takes non-const pointers. The input is only read, since the outputs are
    // separate.
    double* ip[2] = {const_cast<double*>(in.left.data()) + start, const_cast<double*>(in.right.data()) + start};
    double* op[2] = {out.left.data() + start, out.right.data() + start};
    split.plug.ProcessBlock(ip, op, n);
    start += n;
  }
  EXPECT_EQ(out.left, expected.left);
  EXPECT_EQ(out.right, expected.right);
  EXPECT_EQ(split.plug.Core().mCorrelationMeter, whole.plug.Core().mCorrelationMeter);
}

TEST(Processing, PositionsWrapAtTheirLengths) {
  Prepared p(44100);
  const Spanwright2Core& c = p.plug.Core();
  Process(p.plug, Noise(499, 31), 499);
  // At 44100 Hz the delay holds 500 frames: position 499 and then one more frame wraps it to 0.
  EXPECT_EQ(c.mDelayPos, 499);
  EXPECT_EQ(c.mHistoryPos, 499);
  Process(p.plug, Noise(1, 32), 1);
  EXPECT_EQ(c.mDelayPos, 0);
  Process(p.plug, Noise(500, 33), 500);
  EXPECT_EQ(c.mDelayPos, 0);
  // The history is 1001 frames long: it reaches 1000 and wraps on the next frame.
  EXPECT_EQ(c.mHistoryPos, 1000);
  Process(p.plug, Noise(1, 34), 1);
  EXPECT_EQ(c.mHistoryPos, 0);
}

TEST(Processing, DenormalModesAreTheCallersAgainAfterEveryBlock) {
  Prepared p;
  const unsigned saved = _mm_getcsr();
  for (unsigned modes : {0u, kFTZ, kDAZ, kFTZ | kDAZ}) {
    // Keeps every other bit of the saved word and sets only the two modes under test.
    const unsigned before = (saved & ~(kFTZ | kDAZ)) | modes;
    _mm_setcsr(before);
    Process(p.plug, Noise(64, 37), 64);
    const unsigned after = _mm_getcsr();
    // The caller's word is restored before the checks, so the test framework runs under its usual
    // modes.
    _mm_setcsr(saved);
    EXPECT_EQ(after & (kFTZ | kDAZ), modes) << "the caller's modes come back";
    // The mask drops the six low MXCSR bits, the exception flags processing may raise, so only
    // control bits are compared.
    EXPECT_EQ(after & 0xffc0u, before & 0xffc0u) << "no other control bit changes";
  }
}

TEST(Processing, InputsTooSmallForANormalFloatBecomeZeroEvenWhenBypassed) {
  Prepared p;
  SetParam(p.plug, kBypass, 1);
  StereoBuffer in(1000);
  for (int i = 0; i < in.Frames(); ++i) {
    in.left[i] = 1e-40;   // subnormal as a float
    in.right[i] = -3e-39;
  }
  // 1e-40 is a nonzero subnormal float, and so is -3e-39, so any zero output is the plug-in's
  // doing.
  ASSERT_NE(static_cast<float>(1e-40), 0.0f);
  const StereoBuffer out = Process(p.plug, in, 1000);
  // Frames from 500 on, past the delay, carry the subnormal input.
  for (int i = 500; i < out.Frames(); ++i) {
    ASSERT_EQ(out.left[i], 0.0) << i;
    ASSERT_EQ(out.right[i], 0.0) << i;
  }
}

TEST(Processing, NaNInTheSignalLeavesTheMeansAndTheEngineRunning) {
  Prepared p;
  StereoBuffer in = Noise(3000, 41);
  in.left[100] = std::numeric_limits<double>::quiet_NaN();
  Process(p.plug, in, 512);
  EXPECT_FALSE(std::isnan(p.plug.Core().mSideMean));
  EXPECT_FALSE(std::isnan(p.plug.Core().mLowpassStateL));
  // 3000 mod 500 = 0: the delay position advanced through every frame despite the NaN.
  EXPECT_EQ(p.plug.Core().mDelayPos, 3000 % 500);
}

// The block's logarithms and exponentials are vector kernels that round as the C library's do in all
// but about 2 in 10^4 inputs (the limiter gain and its powers within 3 ulp), so outputs stay within
// a few ulps of the model's; the limiter gain 10^(level/2) turns a level one ulp apart into up to
// 20 ulp of gain where limiting is deepest. Bound: 48 ulp of the frame's larger channel, 64 ulp
// for the meter. (The chunked block with the C library's functions matches bit for bit: speed tests.)
TEST(Processing, LongSignalsMatchTheReferenceModel) {
  constexpr double kMaxOutputUlps = 48;
  constexpr double kMaxMeterUlps = 64;
  struct Case {
    const char* what;
    double rate;
    reference::Params params;
  };
  reference::Params wide;
  wide.widthPercent = 187;
  wide.speed = 0.9f;
  wide.frequencyHz = 250;
  wide.trimDb = 2.5f;
  reference::Params narrow;
  narrow.widthPercent = 35;
  narrow.bassMonoDisabled = true;
  narrow.speed = 0.1f;
  narrow.trimDb = -4.2f;
  reference::Params limiterOff;
  limiterOff.limiterDisabled = true;
  limiterOff.widthPercent = 200;
  const Case cases[] = {
      {"defaults 44.1k", 44100, reference::Params{}},
      {"wide 96k", 96000, wide},
      {"narrow 192k", 192000, narrow},
      {"limiter off 48k", 48000, limiterOff},
  };
  for (const Case& c : cases) {
    Prepared p(c.rate);
    SetParam(p.plug, kWidth, c.params.widthPercent);
    SetParam(p.plug, kCorrelationLimiter, c.params.limiterDisabled ? 1 : 0);
    SetParam(p.plug, kSpeed, c.params.speed);
    SetParam(p.plug, kFrequency, c.params.frequencyHz);
    SetParam(p.plug, kBassMono, c.params.bassMonoDisabled ? 1 : 0);
    SetParam(p.plug, kGainTrim, c.params.trimDb);
    p.plug.SetupProcessing(c.rate, 512);

    reference::Params exact = c.params;  // the plug-in stores the framework's double values as floats
    // Read back from the parameters, so the model gets the same float the plug-in derived from
    // each double.
    exact.speed = static_cast<float>(p.plug.GetParam(kSpeed)->Value());
    exact.trimDb = static_cast<float>(p.plug.GetParam(kGainTrim)->Value());
    reference::WidthModel model;
    model.Reset(c.rate, exact);

    // Noise, then a wide passage, silence and a burst.
    StereoBuffer in = Noise(30000, 43);
    const StereoBuffer w = WideStereo(30000, 44);
    in.left.insert(in.left.end(), w.left.begin(), w.left.end());
    in.right.insert(in.right.end(), w.right.begin(), w.right.end());
    in.left.resize(in.left.size() + 5000, 0.0);
    in.right.resize(in.right.size() + 5000, 0.0);
    for (int i = 0; i < 2000; ++i) {
      in.left.push_back(0.9 * std::sin(i * 0.05));
      in.right.push_back(-0.7 * std::sin(i * 0.031));
    }

    // 333 does not divide the length, so the blocks end at varied points of the signal.
    const StereoBuffer out = Process(p.plug, in, 333);
    const unsigned csr = _mm_getcsr();
    // The model runs with flush-to-zero and denormals-are-zero set, matching the zeroing of
    // subnormals seen in the plug-in; the caller's word is restored after.
    _mm_setcsr(csr | kFTZ | kDAZ);
    int mismatches = 0;
    for (int i = 0; i < in.Frames(); ++i) {
      double l, r;
      model.Step(in.left[i], in.right[i], l, r);
      // Errors are measured in ulps of the frame's larger output channel, so a near-zero channel
      // is not judged by its own tiny size.
      const double scale = std::fmax(std::fabs(l), std::fabs(r));
      // At most five frames are reported per case, so a systematic error does not flood the log.
      if (mismatches < 5 && (UlpsApart(l, out.left[i], scale) > kMaxOutputUlps ||
                             UlpsApart(r, out.right[i], scale) > kMaxOutputUlps)) {
        ++mismatches;
        ADD_FAILURE() << c.what << ": frame " << i << " got " << out.left[i] << "/" << out.right[i] << " want " << l
                      << "/" << r;
      }
    }
    // The meter is read while the same modes are still set.
    const float meter = model.CorrelationMeter();
    _mm_setcsr(csr);
    EXPECT_LE(UlpsApart(meter, p.plug.Core().mCorrelationMeter, meter), kMaxMeterUlps)
        << c.what << ": meter " << p.plug.Core().mCorrelationMeter << " want " << meter;
  }
}
