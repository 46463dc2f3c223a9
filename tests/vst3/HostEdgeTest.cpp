// The processor at the edges of what a host does: switching its own bypass on and off mid-stream, feeding a
// sample that is not a finite number or absurdly large (alone, or as an upstream filter blowing up, followed by
// good audio), sharing its audio thread's floating-point modes, and changing the sample rate while another
// thread processes. The test thread plays the host's main and audio threads, never at once, except in the
// rate-change test, which runs the two on two threads.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "BadSamples.h"
#include "PluginFixture.h"

using namespace testhost;
using testsupport::NoiseWithBadSamples;
using testsupport::Upset;

namespace {

constexpr int kBlockFrames = 512;
constexpr float kLoud = 0.9f;
constexpr float kQuiet = 0.0035f;

class HostEdgeTest : public BundleTest {
 public:
  std::unique_ptr<Instance> Started(double rate, int32_t sampleSize) {
    auto plug = std::make_unique<Instance>(factory, kClassId);
    EXPECT_EQ(kResultOk, plug->Setup(rate, kBlockFrames, sampleSize));
    plug->Start();
    return plug;
  }
};

// Everything a host fed an instance and got back, frame by frame.
template <class T>
struct Stream {
  std::vector<T> inL, inR, outL, outR;
  int Frames() const { return static_cast<int>(inL.size()); }
};

// Feeds `blocks` blocks of noise of the given amplitude; the first block carries `changes`.
template <class T>
void Feed(Instance& plug, Stream<T>& stream, int blocks, float amplitude, unsigned seed,
          ParamChanges* changes = nullptr) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-amplitude, amplitude);
  for (int b = 0; b < blocks; ++b) {
    StereoBlock<T> block(kBlockFrames);
    for (int i = 0; i < kBlockFrames; ++i) {
      block.inL[i] = dist(rng);
      block.inR[i] = dist(rng);
    }
    ASSERT_EQ(kResultOk, block.Process(plug.processor, b == 0 ? changes : nullptr));
    stream.inL.insert(stream.inL.end(), block.inL.begin(), block.inL.end());
    stream.inR.insert(stream.inR.end(), block.inR.begin(), block.inR.end());
    stream.outL.insert(stream.outL.end(), block.outL.begin(), block.outL.end());
    stream.outR.insert(stream.outR.end(), block.outR.begin(), block.outR.end());
  }
}

template <class T>
double Peak(const std::vector<T>& v, int from, int to) {
  double peak = 0.0;
  for (int i = from; i < to; ++i) peak = std::max(peak, std::fabs(static_cast<double>(v[i])));
  return peak;
}

// The two changes of the host's bypass parameter, each delivered with a block.
struct HostBypass {
  HostBypass() {
    on.Add(kHostBypassId, {{0, 1.0}});
    off.Add(kHostBypassId, {{0, 0.0}});
  }
  ParamChanges on, off;
};

// Where each bypass case starts: a started instance, its latency, the case's name for messages, the stream fed
// so far and the host's two bypass changes.
template <class T>
struct BypassRun {
  BypassRun(HostEdgeTest& test, double rate, int32_t sampleSize)
      : plug(test.Started(rate, sampleSize)),
        latency(static_cast<int>(plug->processor->getLatencySamples())),
        what(std::to_string(static_cast<int>(rate)) + " Hz, " + (sizeof(T) == 8 ? "64" : "32") + "-bit") {}
  std::unique_ptr<Instance> plug;
  int latency;
  std::string what;
  Stream<T> s;
  HostBypass bypass;
};

// From its first frame, a bypassed stretch is the input of exactly one latency earlier, whatever the ring held.
template <class T>
void ExpectPassedThrough(const Stream<T>& s, int from, int to, int latency, const std::string& what) {
  for (int t = from; t < to; ++t) {
    ASSERT_EQ(s.outL[t], s.inL[t - latency]) << what << ": frame " << t - from << " of the bypass; peak there "
                                             << Peak(s.outL, from, to) << ", input peak " << Peak(s.inL, from, to);
    ASSERT_EQ(s.outR[t], s.inR[t - latency]) << what << ": frame " << t - from << " of the bypass";
  }
}

template <class T>
void EngagingTheBypassIsSeamless(HostEdgeTest& test, double rate, int32_t sampleSize) {
  BypassRun<T> run(test, rate, sampleSize);
  auto& [plug, latency, what, s, bypass] = run;
  ParamChanges &on = bypass.on, &off = bypass.off;
  Feed(*plug, s, 12, kLoud, 1);
  const int firstOn = s.Frames();
  Feed(*plug, s, 5, kLoud, 2, &on);
  const int firstOff = s.Frames();
  Feed(*plug, s, 40, kQuiet, 3, &off);  // long enough for a stale ring to matter
  const int secondOn = s.Frames();
  Feed(*plug, s, 6, kQuiet, 4, &on);
  ExpectPassedThrough(s, firstOn, firstOff, latency, what + ", first bypass");
  ExpectPassedThrough(s, secondOn, s.Frames(), latency, what + ", second bypass");
  ::testing::Test::RecordProperty("second_bypass_peak_" + what, std::to_string(Peak(s.outL, secondOn, s.Frames())));
}

TEST_F(HostEdgeTest, EngagingTheHostBypassPassesTheInputOfExactlyOneLatencyEarlier) {
  for (double rate : {48000.0, 192000.0}) {
    EngagingTheBypassIsSeamless<float>(*this, rate, 0);
    EngagingTheBypassIsSeamless<double>(*this, rate, 1);
  }
}

// Loud audio before the bypass, quiet audio during and after it: nothing loud may come back on release, and the
// processing goes on from the release as a freshly started instance would from one latency before it.
template <class T>
void ReleasingTheBypassReplaysNothing(HostEdgeTest& test, double rate, int32_t sampleSize) {
  BypassRun<T> run(test, rate, sampleSize);
  auto& [plug, latency, what, s, bypass] = run;
  ParamChanges &on = bypass.on, &off = bypass.off;
  Feed(*plug, s, 12, kLoud, 11);
  Feed(*plug, s, 8, kQuiet, 12, &on);
  const int release = s.Frames();
  Feed(*plug, s, 8, kQuiet, 13, &off);
  const double peak = std::max(Peak(s.outL, release, s.Frames()), Peak(s.outR, release, s.Frames()));
  ::testing::Test::RecordProperty("release_peak_" + what, std::to_string(peak));
  EXPECT_LE(peak, 5.0 * kQuiet) << what << ": audio from before the bypass came back";

  // A fresh instance fed from one latency before the release.
  auto fresh = test.Started(rate, sampleSize);
  for (int start = release - latency; start < s.Frames(); start += kBlockFrames) {
    const int n = std::min(kBlockFrames, s.Frames() - start);
    StereoBlock<T> block(n);
    std::copy(s.inL.begin() + start, s.inL.begin() + start + n, block.inL.begin());
    std::copy(s.inR.begin() + start, s.inR.begin() + start + n, block.inR.begin());
    ASSERT_EQ(kResultOk, block.Process(fresh->processor));
    for (int i = 0; i < n; ++i) {
      const int t = start + i;  // in step with the released instance: the same output once past the release
      if (t < release || t >= s.Frames()) continue;
      ASSERT_EQ(block.outL[i], s.outL[t]) << what << ": frame " << t - release << " after the release";
      ASSERT_EQ(block.outR[i], s.outR[t]) << what << ": frame " << t - release << " after the release";
    }
  }
}

TEST_F(HostEdgeTest, ReleasingTheHostBypassReplaysNothingFromBeforeIt) {
  for (double rate : {48000.0, 192000.0}) {
    ReleasingTheBypassReplaysNothing<float>(*this, rate, 0);
    ReleasingTheBypassReplaysNothing<double>(*this, rate, 1);
  }
}

// --- Samples that are not finite numbers ---------------------------------------------------------------------

struct Setting {
  const char* what;
  std::vector<std::pair<uint32_t, double>> normalized;
};

const Setting kSettings[] = {
    {"defaults", {}},
    {"own bypass", {{2, 1.0}}},
    {"bass mono off", {{5, 1.0}}},
    {"limiter off", {{1, 1.0}}},
    {"width 0", {{0, 0.0}}},
    {"width 200, trim +5 dB", {{0, 1.0}, {6, 1.0}}},
    {"corner 300 Hz, slowest", {{4, 1.0}, {3, 0.0}}},
};

// Runs the signal with `bad` and with 0 in its place through two instances alike; returns the number of
// output samples that are not finite and expects the two outputs to be the same bits.
template <class T>
int NonFiniteOutputs(HostEdgeTest& test, const Setting& setting, double rate, int32_t sampleSize, T bad) {
  auto withBad = test.Started(rate, sampleSize);
  auto withZero = test.Started(rate, sampleSize);
  ParamChanges changes;
  for (const auto& [id, value] : setting.normalized) changes.Add(id, {{0, value}});
  const int frames = 8 * kBlockFrames;
  std::vector<T> badL(frames), badR(frames), zeroL(frames), zeroR(frames);
  NoiseWithBadSamples(badL, badR, bad);
  NoiseWithBadSamples(zeroL, zeroR, T(0));
  int nonFinite = 0;
  for (int start = 0; start < frames; start += kBlockFrames) {
    StereoBlock<T> a(kBlockFrames), b(kBlockFrames);
    std::copy(badL.begin() + start, badL.begin() + start + kBlockFrames, a.inL.begin());
    std::copy(badR.begin() + start, badR.begin() + start + kBlockFrames, a.inR.begin());
    std::copy(zeroL.begin() + start, zeroL.begin() + start + kBlockFrames, b.inL.begin());
    std::copy(zeroR.begin() + start, zeroR.begin() + start + kBlockFrames, b.inR.begin());
    EXPECT_EQ(kResultOk, a.Process(withBad->processor, start == 0 ? &changes : nullptr));
    EXPECT_EQ(kResultOk, b.Process(withZero->processor, start == 0 ? &changes : nullptr));
    for (int i = 0; i < kBlockFrames; ++i) {
      nonFinite += !std::isfinite(static_cast<double>(a.outL[i])) + !std::isfinite(static_cast<double>(a.outR[i]));
      if (!(a.outL[i] == b.outL[i] && a.outR[i] == b.outR[i] && std::signbit(a.outL[i]) == std::signbit(b.outL[i]) &&
            std::signbit(a.outR[i]) == std::signbit(b.outR[i]))) {
        ADD_FAILURE() << setting.what << ", " << rate << " Hz, " << (sizeof(T) * 8) << "-bit, input " << bad
                      << ": frame " << start + i << " gives " << a.outL[i] << "/" << a.outR[i] << ", with 0 there "
                      << b.outL[i] << "/" << b.outR[i];
        return nonFinite;
      }
    }
  }
  return nonFinite;
}

TEST_F(HostEdgeTest, InputBeyondTheLargestOrNotAFiniteFloatCountsAsSilenceInEverySetting) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  const float aboveLargest = std::nextafter(1e7f, 1e8f);  // the first float above +140 dBFS
  int nonFinite = 0;
  for (const Setting& setting : kSettings) {
    for (double rate : {48000.0, 192000.0}) {
      for (float bad : {float(nan), float(inf), float(-inf), 1.8e38f, -3e38f, aboveLargest, -aboveLargest})
        nonFinite += NonFiniteOutputs<float>(*this, setting, rate, 0, bad);
      // Beyond the float range: infinite once converted to single precision; 10000000.6 becomes the first float
      // above the largest input.
      for (double bad : {nan, -inf, 1e39, -1e300, 3e38, -1e20, 10000000.6})
        nonFinite += NonFiniteOutputs<double>(*this, setting, rate, 1, bad);
    }
  }
  RecordProperty("non_finite_outputs", nonFinite);
  EXPECT_EQ(0, nonFinite);
}

// --- Absurd input followed by good audio -----------------------------------------------------------------------

// The upset and the same wide noise without it through two instances alike, in blocks; the own Bypass, where
// the case has it, switched with the block that holds its time.
template <class T>
void RecoversFromTheUpset(HostEdgeTest& test, const Upset& upset, double rate, int32_t sampleSize, T absurd) {
  using namespace testsupport;
  const std::string what = std::string(upset.what) + ", " + std::to_string(static_cast<int>(rate)) + " Hz, " +
                           (sizeof(T) == 8 ? "64" : "32") + "-bit";
  const int frames = UpsetFrames(rate, kBlockFrames);
  std::vector<T> cleanL(frames), cleanR(frames);
  WideNoise(cleanL, cleanR, 21);
  std::vector<T> upsetL = cleanL, upsetR = cleanR;
  const int first = static_cast<int>(kUpsetSeconds * rate);
  const int last = WriteUpset(upset, absurd, upsetL, upsetR, first);
  std::fill(cleanL.begin() + first, cleanL.begin() + last + 1, T(0));
  std::fill(cleanR.begin() + first, cleanR.begin() + last + 1, T(0));

  auto run = [&](const std::vector<T>& inL, const std::vector<T>& inR, std::vector<T>& outL, std::vector<T>& outR) {
    auto plug = test.Started(rate, sampleSize);
    ParamChanges wide, ownBypassOn, ownBypassOff;
    wide.Add(0, {{0, 1.0}});  // Width 200 %
    ownBypassOn.Add(2, {{0, 1.0}});
    ownBypassOff.Add(2, {{0, 0.0}});
    const int onBlock = static_cast<int>(kOwnBypassOnSeconds * rate) / kBlockFrames;
    const int offBlock = static_cast<int>(kOwnBypassOffSeconds * rate) / kBlockFrames;
    outL.resize(frames);
    outR.resize(frames);
    for (int b = 0; b * kBlockFrames < frames; ++b) {
      ParamChanges* changes = b == 0 ? &wide : nullptr;
      if (upset.duringOwnBypass && b == onBlock) changes = &ownBypassOn;
      if (upset.duringOwnBypass && b == offBlock) changes = &ownBypassOff;
      const int start = b * kBlockFrames;
      StereoBlock<T> block(kBlockFrames);
      std::copy(inL.begin() + start, inL.begin() + start + kBlockFrames, block.inL.begin());
      std::copy(inR.begin() + start, inR.begin() + start + kBlockFrames, block.inR.begin());
      ASSERT_EQ(kResultOk, block.Process(plug->processor, changes)) << what << ", block " << b;
      std::copy(block.outL.begin(), block.outL.end(), outL.begin() + start);
      std::copy(block.outR.begin(), block.outR.end(), outR.begin() + start);
    }
  };
  std::vector<T> upsetOutL, upsetOutR, cleanOutL, cleanOutR;
  run(upsetL, upsetR, upsetOutL, upsetOutR);
  run(cleanL, cleanR, cleanOutL, cleanOutR);
  ExpectRecovered(upset, rate, last, upsetOutL, upsetOutR, cleanOutL, cleanOutR, what);
}

// A finite but absurd frame, or a signal growing until it is infinite, must not leave the width limiter off:
// afterwards the output is what the same input without it gives.
TEST_F(HostEdgeTest, AfterAnAbsurdInputTheOutputReturnsToWhatTheInputWithoutItGives) {
  for (const Upset& upset : testsupport::kUpsets) {
    for (double rate : {48000.0, 192000.0}) {
      RecoversFromTheUpset<float>(*this, upset, rate, 0, 1.8e38f);
      RecoversFromTheUpset<double>(*this, upset, rate, 1, 3e38);
    }
  }
}

// --- The host thread's floating-point modes ----------------------------------------------------------------

constexpr unsigned kModeBits = 0xffc0;  // everything but the sticky exception flags

TEST_F(HostEdgeTest, TheHostThreadKeepsItsFlushToZeroAndDenormalsAreZeroModes) {
  auto plug = Started(48000.0, 0);
  auto plug64 = Started(48000.0, 1);
  HostBypass bypass;
  ParamChanges &on = bypass.on, &off = bypass.off;
  const unsigned saved = _mm_getcsr();
  // Both set (as Ardour's process threads have them), both clear, and each alone.
  for (unsigned before : {0x9fe0u, 0x1fa0u, 0x9fa0u, 0x1fe0u}) {
    struct Step {
      const char* what;
      ParamChanges* changes;
    };
    for (const Step& step : {Step{"processing", nullptr}, Step{"bypassing", &on}, Step{"releasing", &off}}) {
      StereoBlock<float> block(kBlockFrames);
      StereoBlock<double> block64(kBlockFrames);
      for (int i = 0; i < kBlockFrames; ++i) {
        block.inL[i] = block64.inL[i] = 0.3f * std::sin(0.01f * i);
        block.inR[i] = block64.inR[i] = 1e-39f;  // subnormal
      }
      _mm_setcsr(before);
      block.Process(plug->processor, step.changes);
      const unsigned after = _mm_getcsr();
      _mm_setcsr(before);
      block64.Process(plug64->processor, step.changes);
      const unsigned after64 = _mm_getcsr();
      _mm_setcsr(saved);
      EXPECT_EQ(before & kModeBits, after & kModeBits)
          << step.what << ": MXCSR 0x" << std::hex << before << " before, 0x" << after << " after";
      EXPECT_EQ(before & kModeBits, after64 & kModeBits)
          << step.what << ", 64-bit: MXCSR 0x" << std::hex << before << " before, 0x" << after64 << " after";
    }
  }
}

// --- A host that changes the rate while processing ---------------------------------------------------------

// The host breaks its contract here, and the output cannot be predicted while the rate changes under a block;
// still every block is processed and its output finite, and no block steps outside its arrays (the sanitizer
// build reports any access that does). The audio thread also switches the host's bypass. Once the host keeps
// the contract again, a set-up while no block runs leaves an instance that goes on exactly as a fresh one.
TEST_F(HostEdgeTest, RateChangesDuringProcessingStayInsideTheArrays) {
  auto plug = Started(192000.0, 0);
  std::atomic<bool> done{false};
  int notProcessed = 0, nonFinite = 0;  // the audio thread's counts, read once it has ended
  std::thread audio([&] {
    HostBypass bypass;
    ParamChanges &on = bypass.on, &off = bypass.off;
    StereoBlock<float> block(kBlockFrames);
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    for (int i = 0; i < kBlockFrames; ++i) {
      block.inL[i] = dist(rng);
      block.inR[i] = dist(rng);
    }
    for (int b = 0; b < 6000; ++b) {
      ParamChanges* changes = (b % 50 == 20) ? &on : (b % 50 == 30) ? &off : nullptr;  // ends released
      notProcessed += block.Process(plug->processor, changes) != kResultOk;
      for (int i = 0; i < kBlockFrames; ++i) nonFinite += !std::isfinite(block.outL[i]) + !std::isfinite(block.outR[i]);
    }
    done = true;
  });
  const double rates[] = {48000.0, 192000.0, 96000.0, 192000.0};
  int setUpsRefused = 0;
  for (int i = 0; !done; ++i) setUpsRefused += plug->Setup(rates[i % 4], kBlockFrames) != kResultOk;
  audio.join();
  EXPECT_EQ(0, notProcessed) << "blocks not processed";
  EXPECT_EQ(0, nonFinite) << "output samples that are not finite";
  EXPECT_EQ(0, setUpsRefused) << "set-ups refused";

  ASSERT_EQ(kResultOk, plug->Setup(48000.0, kBlockFrames));
  auto fresh = Started(48000.0, 0);
  Stream<float> raced, clean;
  Feed(*plug, raced, 8, kLoud, 6);
  Feed(*fresh, clean, 8, kLoud, 6);
  for (int t = 0; t < raced.Frames(); ++t) {
    ASSERT_EQ(raced.outL[t], clean.outL[t]) << "frame " << t << " after the last set-up";
    ASSERT_EQ(raced.outR[t], clean.outR[t]) << "frame " << t << " after the last set-up";
  }
}

}  // namespace
