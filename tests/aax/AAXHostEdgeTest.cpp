// The AAX module's audio path at the edges of what a host does: switching Master Bypass on and off
// mid-stream, input samples that are not finite numbers or absurdly large (alone, or as an upstream filter
// blowing up, followed by good audio), and the floating-point modes of the host's render thread. Each instance
// is rendered from the test thread only.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "BadSamples.h"
#include "HostPixman.h"
#include "LoadedModule.h"

using aaxtest::LoadedInstance;
using testsupport::NoiseWithBadSamples;
using testsupport::Upset;
using aaxtest::LoadedModule;

namespace {

// Frames per Render call in every rendering loop of this file except the fresh-instance replay,
// whose last block may be shorter.
constexpr int kBlockFrames = 512;
// Uniform noise peaks. The release check allows up to 5 × kQuiet (0.0175), far below kLoud, so
// loud audio coming back after the bypass would exceed it.
constexpr float kLoud = 0.9f;
constexpr float kQuiet = 0.0035f;
// ID handed to Set for the host's Master Bypass. The non-finite test also compares against this
// pointer to spot the pass-through row.
const char* const kMasterBypass = "MasterBypassID";

class AAXHostEdge : public ::testing::Test {
 protected:
  // Every test needs the loaded module; asserting here stops the test before any instance is made.
  void SetUp() override { ASSERT_TRUE(module.Ready()); }
  // Makes an instance on the module's host at the given rate and expects Initialize to return 0.
  // The check does not stop the test, so the instance is returned even when initialisation failed.
  std::unique_ptr<LoadedInstance> Initialized(double rate) {
    auto instance = std::make_unique<LoadedInstance>(module.host, rate);
    EXPECT_EQ(instance->Initialize(), 0);
    return instance;
  }

  LoadedModule module;
};

// Everything rendered so far, frame by frame.
struct Stream {
  // Four parallel arrays that grow together: index t in each is the same frame, so output at t can
  // be set against input at t - latency.
  std::vector<float> inL, inR, outL, outR;
  // Feed keeps all four arrays the same length after every block, so the input length counts the
  // output frames too.
  int Frames() const { return static_cast<int>(inL.size()); }
};

// Appends `blocks` blocks of uniform noise in [-amplitude, amplitude] and renders each block in
// place, so the output of frame t lands at index t. Left and right samples are drawn alternately
// from one seeded generator, so each call is reproducible.
void Feed(LoadedInstance& instance, Stream& s, int blocks, float amplitude, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-amplitude, amplitude);
  for (int b = 0; b < blocks; ++b) {
    // Taken before the pushes, so it indexes the first frame of the new block.
    const int first = s.Frames();
    for (int i = 0; i < kBlockFrames; ++i) {
      s.inL.push_back(dist(rng));
      s.inR.push_back(dist(rng));
    }
    // The outputs are resized after the pushes, and the pointers below are taken only then, so a
    // reallocation cannot leave Render with stale addresses.
    s.outL.resize(s.inL.size());
    s.outR.resize(s.inR.size());
    instance.Render(&s.inL[first], &s.inR[first], &s.outL[first], &s.outR[first], kBlockFrames);
  }
}

// Largest absolute value over [from, to) in double; 0 for an empty range.
double Peak(const std::vector<float>& v, int from, int to) {
  double peak = 0.0;
  for (int i = from; i < to; ++i) peak = std::max(peak, std::fabs(static_cast<double>(v[i])));
  return peak;
}

// Requires bit-exact equality of output t with input t - latency on both channels, so `from` must
// be at least `latency`. The ASSERT returns from this helper at the first mismatch; the test is
// marked failed and goes on.
void ExpectPassedThrough(const Stream& s, int from, int to, int latency, const std::string& what) {
  for (int t = from; t < to; ++t) {
    ASSERT_EQ(s.outL[t], s.inL[t - latency]) << what << ": frame " << t - from << " of the bypass; peak there "
                                             << Peak(s.outL, from, to) << ", input peak " << Peak(s.inL, from, to);
    ASSERT_EQ(s.outR[t], s.inR[t - latency]) << what << ": frame " << t - from << " of the bypass";
  }
}

// 12 loud blocks, bypass on for 5 loud blocks, off for 40 quiet ones, on again for 6 quiet ones.
// At both rates the latency (500 or 2000 frames) is below the 6144 frames before the first switch,
// so the first bypassed frame already has to pass input that was rendered before the bypass.
TEST_F(AAXHostEdge, EngagingMasterBypassPassesTheInputOfExactlyOneLatencyEarlier) {
  for (double rate : {44100.0, 192000.0}) {
    auto instance = Initialized(rate);
    // The latest latency the instance reported to the host's controller.
    const int latency = instance->controller.latencies.back();
    const std::string what = std::to_string(static_cast<int>(rate)) + " Hz";
    Stream s;
    Feed(*instance, s, 12, kLoud, 1);
    const int firstOn = s.Frames();
    // Switched between Render calls, so each block is wholly bypassed or wholly processed.
    ASSERT_EQ(instance->Set(kMasterBypass, 1.0), 0);
    Feed(*instance, s, 5, kLoud, 2);
    const int firstOff = s.Frames();
    ASSERT_EQ(instance->Set(kMasterBypass, 0.0), 0);
    Feed(*instance, s, 40, kQuiet, 3);
    const int secondOn = s.Frames();
    ASSERT_EQ(instance->Set(kMasterBypass, 1.0), 0);
    Feed(*instance, s, 6, kQuiet, 4);
    ExpectPassedThrough(s, firstOn, firstOff, latency, what + ", first bypass");
    ExpectPassedThrough(s, secondOn, s.Frames(), latency, what + ", second bypass");
    // Written to the test's XML report for information; nothing checks it.
    RecordProperty("second_bypass_peak_" + what, std::to_string(Peak(s.outL, secondOn, s.Frames())));
  }
}

// Loud audio, then 8 bypassed quiet blocks, then 8 processed quiet blocks. After the release the
// output must stay quiet and must match an instance that never saw anything before release -
// latency.
TEST_F(AAXHostEdge, ReleasingMasterBypassReplaysNothingFromBeforeIt) {
  for (double rate : {44100.0, 192000.0}) {
    auto instance = Initialized(rate);
    const int latency = instance->controller.latencies.back();
    const std::string what = std::to_string(static_cast<int>(rate)) + " Hz";
    Stream s;
    Feed(*instance, s, 12, kLoud, 11);
    ASSERT_EQ(instance->Set(kMasterBypass, 1.0), 0);
    Feed(*instance, s, 8, kQuiet, 12);
    const int release = s.Frames();
    ASSERT_EQ(instance->Set(kMasterBypass, 0.0), 0);
    Feed(*instance, s, 8, kQuiet, 13);
    // Peak over both channels from the release frame to the end.
    const double peak = std::max(Peak(s.outL, release, s.Frames()), Peak(s.outR, release, s.Frames()));
    RecordProperty("release_peak_" + what, std::to_string(peak));
    EXPECT_LE(peak, 5.0 * kQuiet) << what << ": audio from before the bypass came back";

    // A fresh instance fed from one latency before the release goes on exactly as the released one.
    auto fresh = Initialized(rate);
    // Frame 0 of f is frame release - latency of s, so f.outL[t - release + latency] lines up with
    // s.outL[t].
    Stream f;
    f.inL.assign(s.inL.begin() + release - latency, s.inL.end());
    f.inR.assign(s.inR.begin() + release - latency, s.inR.end());
    f.outL.resize(f.inL.size());
    f.outR.resize(f.inR.size());
    // f holds 8 × 512 + latency frames, e.g. 4596 at 44.1 kHz, so the last call renders min(512,
    // 4596 - 4096) = 500 frames.
    for (int start = 0; start < f.Frames(); start += kBlockFrames) {
      const int n = std::min(kBlockFrames, f.Frames() - start);
      fresh->Render(&f.inL[start], &f.inR[start], &f.outL[start], &f.outR[start], n);
    }
    // Bit-exact on both channels for every frame from the release on.
    for (int t = release; t < s.Frames(); ++t) {
      ASSERT_EQ(f.outL[t - release + latency], s.outL[t]) << what << ": frame " << t - release << " after the release";
      ASSERT_EQ(f.outR[t - release + latency], s.outR[t]) << what << ": frame " << t - release << " after the release";
    }
  }
}

// --- Samples that are not finite numbers ---------------------------------------------------------------------

struct Setting {
  // Label used in failure messages.
  const char* what;
  // Pairs of parameter ID and normalized value, set on both instances before rendering; empty
  // keeps the defaults.
  std::vector<std::pair<const char*, double>> normalized;
};

// Each row is applied to both instances of a pair. The pass-through row is found by pointer
// comparison with kMasterBypass, so it must use that constant itself and stay its only pair.
const Setting kSettings[] = {
    {"defaults", {}},
    {"own bypass", {{"3", 1.0}}},
    {"bass mono off", {{"6", 1.0}}},
    {"limiter off", {{"2", 1.0}}},
    {"width 0", {{"1", 0.0}}},
    {"width 200, trim +5 dB", {{"1", 1.0}, {"7", 1.0}}},
    {"corner 300 Hz, slowest", {{"5", 1.0}, {"4", 0.0}}},
    {"master bypass", {{kMasterBypass, 1.0}}},
};

// With the host's own bypass the output is the input delayed, bad values included: it must be finite again one
// latency after the last of them. Otherwise a bad value must act exactly as 0 would.
TEST_F(AAXHostEdge, InputBeyondTheLargestOrNotAFiniteFloatCountsAsSilenceInEverySetting) {
  // For every setting, rate and bad value, two instances render noise: one with the bad value at
  // the bad positions, one with 0 there.
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float aboveLargest = std::nextafter(1e7f, 1e8f);  // the first float above +140 dBFS
  // 12 blocks, 6144 frames. lastBad is taken as the last bad frame; with pass-through, checks
  // start after lastBad + latency, e.g. from frame 2510 at 44.1 kHz (2009 + 500).
  const int frames = 12 * kBlockFrames, lastBad = 2009;
  // Counted across all settings, rates and bad values; reported and required to be zero at the
  // end.
  int nonFinite = 0;
  for (const Setting& setting : kSettings) {
    for (double rate : {44100.0, 192000.0}) {
      // NaN, both infinities, large finite values near the float maximum, and the float just above
      // 1e7 with both signs.
      for (float bad : {nan, inf, -inf, 1.8e38f, -3e38f, aboveLargest, -aboveLargest}) {
        const std::string what = std::string(setting.what) + ", " + std::to_string(static_cast<int>(rate)) +
                                 " Hz, input " + std::to_string(bad);
        auto withBad = Initialized(rate);
        auto withZero = Initialized(rate);
        const int latency = withBad->controller.latencies.back();
        for (const auto& [id, value] : setting.normalized) {
          ASSERT_EQ(withBad->Set(id, value), 0);
          ASSERT_EQ(withZero->Set(id, value), 0);
        }
        std::vector<float> badL(frames), badR(frames), zeroL(frames), zeroR(frames);
        NoiseWithBadSamples(badL, badR, bad);
        // Same call with 0 as the bad value gives the reference input.
        NoiseWithBadSamples(zeroL, zeroR, 0.0f);
        std::vector<float> aL(frames), aR(frames), bL(frames), bR(frames);
        // Both instances are rendered block by block in lockstep.
        for (int start = 0; start < frames; start += kBlockFrames) {
          withBad->Render(&badL[start], &badR[start], &aL[start], &aR[start], kBlockFrames);
          withZero->Render(&zeroL[start], &zeroR[start], &bL[start], &bR[start], kBlockFrames);
        }
        const bool passThrough = setting.normalized.size() == 1 && setting.normalized[0].first == kMasterBypass;
        for (int i = 0; i < frames; ++i) {
          const bool finite = std::isfinite(aL[i]) && std::isfinite(aR[i]);
          if (passThrough) {
            // In pass-through the bad values come out delayed, so only finiteness is required, and
            // only after the last of them has left the delay.
            if (i > lastBad + latency) {
              ASSERT_TRUE(finite) << what << ": frame " << i;
            }
            continue;
          }
          // == alone would accept +0 against -0, so the sign bits are compared too. A NaN on the
          // bad side fails ==.
          ASSERT_TRUE(aL[i] == bL[i] && aR[i] == bR[i] && std::signbit(aL[i]) == std::signbit(bL[i]) &&
                      std::signbit(aR[i]) == std::signbit(bR[i]))
              << what << ": frame " << i << " gives " << aL[i] << "/" << aR[i] << ", with 0 there " << bL[i] << "/"
              << bR[i];
          // Output that passed the equality yet is non-finite means the zero-fed reference gave
          // the same non-finite value; such frames are counted.
          nonFinite += !finite;
        }
      }
    }
  }
  RecordProperty("non_finite_outputs", nonFinite);
  EXPECT_EQ(0, nonFinite);
}

// --- Absurd input followed by good audio -----------------------------------------------------------------------

// A finite but absurd frame, or a signal growing until it is infinite, must not leave the width limiter off:
// afterwards the output is what the same input without it gives. The upset and the same wide noise without it
// through two instances alike, in blocks; the own Bypass, where the case has it, switched before the block
// that holds its time.
TEST_F(AAXHostEdge, AfterAnAbsurdInputTheOutputReturnsToWhatTheInputWithoutItGives) {
  using namespace testsupport;
  // Parameter IDs used here: "1" set to its largest normalized value, "3" the effect's own Bypass.
  const char* const kWidth = "1";
  const char* const kOwnBypass = "3";
  for (const Upset& upset : kUpsets) {
    for (double rate : {48000.0, 192000.0}) {
      const std::string what = std::string(upset.what) + ", " + std::to_string(static_cast<int>(rate)) + " Hz";
      // Length of the run for this rate, from UpsetFrames.
      const int frames = UpsetFrames(rate, kBlockFrames);
      std::vector<float> cleanL(frames), cleanR(frames);
      // The same wide noise, seed 21, is the base of both inputs.
      WideNoise(cleanL, cleanR, 21);
      std::vector<float> upsetL = cleanL, upsetR = cleanR;
      const int first = static_cast<int>(kUpsetSeconds * rate);
      // WriteUpset writes the upset from `first`, using 1.8e38f, and returns the last frame it
      // wrote. The clean input is then zeroed over the same [first, last], so the two inputs
      // differ only there: absurd values in one, silence in the other.
      const int last = WriteUpset(upset, 1.8e38f, upsetL, upsetR, first);
      std::fill(cleanL.begin() + first, cleanL.begin() + last + 1, 0.0f);
      std::fill(cleanR.begin() + first, cleanR.begin() + last + 1, 0.0f);

      // Renders one input through a fresh instance at width 1.0 in 512-frame blocks, writing into
      // the given outputs. An ASSERT inside the lambda returns only from the lambda, so the
      // comparison below still runs.
      auto run = [&](std::vector<float>& inL, std::vector<float>& inR, std::vector<float>& outL,
                     std::vector<float>& outR) {
        auto instance = Initialized(rate);
        ASSERT_EQ(instance->Set(kWidth, 1.0), 0);  // 200 %
        // Integer division gives the block holding that time; e.g. 1 s at 48 kHz is frame 48000,
        // block 93.
        const int onBlock = static_cast<int>(kOwnBypassOnSeconds * rate) / kBlockFrames;
        const int offBlock = static_cast<int>(kOwnBypassOffSeconds * rate) / kBlockFrames;
        outL.resize(frames);
        outR.resize(frames);
        for (int b = 0; b * kBlockFrames < frames; ++b) {
          if (upset.duringOwnBypass && (b == onBlock || b == offBlock)) {
            ASSERT_EQ(instance->Set(kOwnBypass, b == onBlock ? 1.0 : 0.0), 0);
          }
          const int start = b * kBlockFrames;
          instance->Render(&inL[start], &inR[start], &outL[start], &outR[start], kBlockFrames);
        }
      };
      std::vector<float> upsetOutL, upsetOutR, cleanOutL, cleanOutR;
      // Both runs use the same settings and the same bypass switching, so after `last` the outputs
      // should agree.
      run(upsetL, upsetR, upsetOutL, upsetOutR);
      run(cleanL, cleanR, cleanOutL, cleanOutR);
      ExpectRecovered(upset, rate, last, upsetOutL, upsetOutR, cleanOutL, cleanOutR, what);
    }
  }
}

// --- The render thread's floating-point modes ---------------------------------------------------------------

TEST_F(AAXHostEdge, TheRenderThreadKeepsItsFlushToZeroAndDenormalsAreZeroModes) {
  constexpr unsigned kModeBits = 0xffc0;  // everything but the sticky exception flags
  auto instance = Initialized(48000.0);
  // The right channel holds 1e-39f, a subnormal float; the left is a sine.
  std::vector<float> inL(kBlockFrames), inR(kBlockFrames, 1e-39f), outL(kBlockFrames), outR(kBlockFrames);
  for (int i = 0; i < kBlockFrames; ++i) inL[i] = 0.3f * std::sin(0.01f * i);
  // The test thread's own MXCSR, restored right after each Render so gtest's code runs with its
  // original modes.
  const unsigned saved = _mm_getcsr();
  // The four values differ only in MXCSR bit 15 (flush-to-zero) and bit 6 (denormals-are-zero),
  // covering all four combinations.
  for (unsigned before : {0x9fe0u, 0x1fa0u, 0x9fa0u, 0x1fe0u}) {
    // Bypass off, on, off, so switching both ways is rendered under every mode.
    for (double bypass : {0.0, 1.0, 0.0}) {
      ASSERT_EQ(instance->Set(kMasterBypass, bypass), 0);
      _mm_setcsr(before);
      instance->Render(inL.data(), inR.data(), outL.data(), outR.data(), kBlockFrames);
      const unsigned after = _mm_getcsr();
      // Restored before the check, so a failure message is produced under the original modes.
      _mm_setcsr(saved);
      // Compares only the mode bits: Render may set sticky exception flags (bits 0–5), and those
      // are not checked.
      EXPECT_EQ(before & kModeBits, after & kModeBits)
          << "Master Bypass " << bypass << ": MXCSR 0x" << std::hex << before << " before, 0x" << after << " after";
    }
  }
}

}  // namespace
