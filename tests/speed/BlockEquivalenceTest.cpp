// The shipped chunked block against the straightforward per-sample loop, on two cores set up alike:
// with the C library's functions in the chunked code the two must agree bit for bit; with the vector
// kernels (what ships) outputs and meters must stay within a few ulps. Signals include full-scale
// noise, opposite and identical channels, silence, bursts, NaN and infinities, subnormal-range
// values and values around the largest input; blocks of every size from 0 to 600 and random splits; every parameter switch; 44.1, 96 and
// 192 kHz. Single-threaded test program.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ReferenceBlock.h"
#include "Spanwright2Block.h"
#include "Spanwright2Core.h"
#include "Spanwright2Params.h"
#include "VectorMath.h"

namespace {

using spanwright::Spanwright2Core;
using spanwright::vmath::Kernels;

// Output samples with the vector kernels, in ulps of the frame's larger channel. The vector
// analysis logarithms round as the C library's do in all but about 2 in 10^4 inputs, so the running
// means and envelopes stay within an ulp or two of the per-sample loop's; the limiter gain
// 10^(level/2) turns a level one ulp apart into a gain up to 1.15 x |level| x 2^-23 apart, some 20 ulp
// per level ulp where limiting is deepest (levels near -16); the powers add up to 3 ulp.
constexpr std::int64_t kMaxOutputUlps = 48;
// Meter values: the block minimum is such a gain; the correlation meter comes from 10^(level/2) of
// the smoothed output levels in the same way.
constexpr std::int64_t kMaxMeterUlps = 64;

// The C library's functions behind the kernel interface: the chunked code must then reproduce the
// per-sample loop exactly.
void LibraryLog(const float* in, float* out, int n) noexcept {
  for (int i = 0; i < n; ++i) out[i] = logf(in[i]);
}
void LibraryExp(const float* in, float* out, int n) noexcept {
  for (int i = 0; i < n; ++i) out[i] = expf(in[i]);
}
void LibraryPow(const float* base, float y, float* out, int n) noexcept {
  for (int i = 0; i < n; ++i) out[i] = powf(base[i], y);
}
void LibraryExpPow(const float* arg, float a, float b, float* e, float* powA, float* powB, int n) noexcept {
  for (int i = 0; i < n; ++i) {
    const float g = expf(arg[i]);
    e[i] = g;
    powA[i] = powf(g, a);
    powB[i] = powf(g, b);
  }
}
const Kernels kLibraryKernels = {LibraryLog, LibraryExp, LibraryPow, LibraryLog, LibraryExp, LibraryExpPow};

std::int64_t Ordinal(float x) {
  std::int32_t i;
  std::memcpy(&i, &x, sizeof i);
  return i < 0 ? std::int64_t(INT32_MIN) - i : i;
}

std::uint64_t Bits(double x) {
  std::uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Distance of `actual` from `expected` in ulps of `scale` (a float magnitude at least |expected|).
double UlpsOf(double expected, double actual, double scale) {
  if (std::isnan(expected) || std::isnan(actual)) return std::isnan(expected) == std::isnan(actual) ? 0 : 1e30;
  if (std::isinf(expected) || std::isinf(actual)) return expected == actual ? 0 : 1e30;
  const float s = std::fmax(std::fabs(float(scale)), std::numeric_limits<float>::min());
  const double ulp = double(std::nextafter(s, INFINITY)) - double(s);
  return std::fabs(expected - actual) / ulp;
}

double FloatUlps(float expected, float actual) {
  if (std::isnan(expected) || std::isnan(actual)) return std::isnan(expected) == std::isnan(actual) ? 0 : 1e30;
  return double(std::llabs(Ordinal(expected) - Ordinal(actual)));
}

// ---- Signals -------------------------------------------------------------------------------------

enum class Signal { kNoise, kOpposite, kIdentical, kWide, kSilence, kBursts, kNonFinite, kTiny, kHuge, kLargest };

const char* SignalName(Signal s) {
  switch (s) {
    case Signal::kNoise: return "FullScaleNoise";
    case Signal::kOpposite: return "OppositeChannels";
    case Signal::kIdentical: return "IdenticalChannels";
    case Signal::kWide: return "WideStereo";
    case Signal::kSilence: return "Silence";
    case Signal::kBursts: return "Bursts";
    case Signal::kNonFinite: return "NaNAndInfinities";
    case Signal::kTiny: return "SubnormalRange";
    case Signal::kHuge: return "BeyondFloatRange";
    case Signal::kLargest: return "AroundTheLargestInput";
  }
  return "?";
}

struct Stereo {
  std::vector<double> left, right;
};

Stereo MakeSignal(Signal kind, int frames, unsigned seed) {
  Stereo s{std::vector<double>(frames), std::vector<double>(frames)};
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> full(-1.0, 1.0);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int i = 0; i < frames; ++i) {
    const double a = full(rng), b = full(rng);
    double l = 0, r = 0;
    switch (kind) {
      case Signal::kNoise: l = a; r = b; break;
      case Signal::kOpposite: l = a; r = -a; break;
      case Signal::kIdentical: l = a; r = a; break;
      case Signal::kWide: {
        // Mildly wide passages (upper limiter regime) and almost pure side (lower regime).
        const double common = ((i / 3000) % 2 == 0) ? 0.3 * b : 0.002 * b;
        l = 0.7 * a + common;
        r = -0.7 * a + common;
        break;
      }
      case Signal::kSilence: break;
      case Signal::kBursts:
        if ((i / 700) % 3 == 1) { l = a; r = (i % 2) ? b : -a; }
        // Around the silence threshold of the bass-mono stage.
        if ((i / 700) % 3 == 2) { l = 1e-6 * a; r = (i % 5 == 0) ? 0.99e-6 : 1.01e-6 * b; }
        break;
      case Signal::kNonFinite:
        l = a; r = b;
        if (i % 997 == 500) l = nan;
        if (i % 1231 == 7) r = inf;
        if (i % 1543 == 3) { l = -inf; r = inf; }
        if (i >= frames - 300) l = nan;  // a run of NaN that reaches the level history
        break;
      case Signal::kTiny:
        // Values that become float subnormals, or flush, on conversion.
        l = a * 1e-39; r = b * ((i % 3) ? 1e-42 : 3e-38);
        if (i % 11 == 0) { l = 1e-45; r = -1e-45; }
        break;
      case Signal::kHuge:
        l = a * ((i % 50 == 0) ? 1e39 : 1e30); r = b * 3e38;
        break;
      case Signal::kLargest:
        // Full-scale noise with frames up to the largest input (1e7), at it and at the next float above
        // it, alone and as opposite pairs; 10000000.4 converts to the largest input, 10000000.6 to the
        // float above.
        l = a; r = b;
        if (i % 41 == 0) l = 1e7 * a;
        if (i % 37 == 0) { l = 1e7; r = -1e7; }
        if (i % 53 == 0) l = -10000001.0;
        if (i % 71 == 0) { l = 10000000.4; r = -10000000.6; }
        if (i % 89 == 0) { l = 10000001.0; r = -10000001.0; }
        break;
    }
    s.left[i] = l;
    s.right[i] = r;
  }
  return s;
}

// ---- Settings ------------------------------------------------------------------------------------

struct Settings {
  const char* name;
  double width = 100, limiterOff = 0, bypass = 0, speed = 0.5, frequency = 90, bassMonoOff = 0, trim = 0;
};

const Settings kSettings[] = {
    {"Defaults"},
    {"Bypassed", 100, 0, 1},
    {"LimiterOff", 100, 1},
    {"BassMonoOff", 100, 0, 0, 0.5, 90, 1},
    {"Mono", 0},
    {"FullWidthTrimDown", 200, 0, 0, 0.5, 90, 0, -5},
    {"NarrowTrimUp", 37, 0, 0, 0.5, 90, 0, 5},
    {"SlowSpeedLowCorner", 150, 0, 0, 0.0, 30},
    {"FastSpeedHighCorner", 180, 0, 0, 1.0, 300, 0, 2.5},
    {"EverythingOff", 200, 1, 0, 1.0, 300, 1, -3},
};

void Configure(Spanwright2Core& core, double sampleRate, const Settings& s) {
  const double values[] = {s.width, s.limiterOff, s.bypass, s.speed, s.frequency, s.bassMonoOff, s.trim};
  for (int p = 0; p < spanwright::kNumParams; ++p) core.ParamChanged(p, values[p]);
  core.Reset(sampleRate);
  core.Activate(true);
}

// ---- Running both paths --------------------------------------------------------------------------

struct Trace {
  std::vector<double> left, right;
  std::vector<float> blockMin, correlationMeter;
};

using Process = void (*)(Spanwright2Core&, double**, double**, int);
void ByReference(Spanwright2Core& c, double** in, double** out, int n) { spanwright::ReferenceProcessBlock(c, in, out, n); }
void ByLibraryKernels(Spanwright2Core& c, double** in, double** out, int n) {
  spanwright::ProcessBlockWith(c, kLibraryKernels, in, out, n);
}
void ByShippedBlock(Spanwright2Core& c, double** in, double** out, int n) { c.ProcessBlock(in, out, n); }
void ByBaselineKernels(Spanwright2Core& c, double** in, double** out, int n) {
  spanwright::ProcessBlockWith(c, spanwright::vmath::KernelsFor(spanwright::vmath::Isa::kBaseline), in, out, n);
}
void ByAvx2Kernels(Spanwright2Core& c, double** in, double** out, int n) {
  spanwright::ProcessBlockWith(c, spanwright::vmath::KernelsFor(spanwright::vmath::Isa::kAvx2), in, out, n);
}

// Runs `signal` through `process` in blocks of the given sizes (repeated until the signal ends), with
// the outputs written over the inputs' own buffers when `inPlace`. `between` runs before block k.
template <typename Between>
Trace RunBlocks(Spanwright2Core& core, Process process, const Stereo& signal, const std::vector<int>& sizes,
          bool inPlace, Between between) {
  Trace t;
  const int frames = int(signal.left.size());
  std::vector<double> inL = signal.left, inR = signal.right;
  std::vector<double> outL(frames, -7.0), outR(frames, -7.0);
  int pos = 0;
  for (std::size_t k = 0; pos < frames || k == 0; ++k) {
    between(core, int(k));
    const int n = std::min(sizes[k % sizes.size()], frames - pos);
    double* in[2] = {inL.data() + pos, inR.data() + pos};
    double* out[2] = {(inPlace ? inL : outL).data() + pos, (inPlace ? inR : outR).data() + pos};
    process(core, in, out, n);
    t.blockMin.push_back(core.mBlockMinGain);
    t.correlationMeter.push_back(core.mCorrelationMeter);
    pos += n;
    if (k > 100000) break;
  }
  t.left = inPlace ? inL : outL;
  t.right = inPlace ? inR : outR;
  return t;
}

Trace RunBlocks(Spanwright2Core& core, Process process, const Stereo& signal, const std::vector<int>& sizes,
          bool inPlace = false) {
  return RunBlocks(core, process, signal, sizes, inPlace, [](Spanwright2Core&, int) {});
}

// The two traces and the carried state agree bit for bit (NaN matching NaN).
void ExpectIdentical(const Trace& a, const Trace& b, const Spanwright2Core& ca, const Spanwright2Core& cb,
                     const std::string& what) {
  ASSERT_EQ(a.left.size(), b.left.size()) << what;
  ASSERT_EQ(a.blockMin.size(), b.blockMin.size()) << what;
  auto same = [](double x, double y) { return Bits(x) == Bits(y) || (std::isnan(x) && std::isnan(y)); };
  for (std::size_t i = 0; i < a.left.size(); ++i) {
    ASSERT_TRUE(same(a.left[i], b.left[i])) << what << " left frame " << i << ": " << a.left[i] << " vs " << b.left[i];
    ASSERT_TRUE(same(a.right[i], b.right[i])) << what << " right frame " << i << ": " << a.right[i] << " vs " << b.right[i];
  }
  for (std::size_t k = 0; k < a.blockMin.size(); ++k) {
    ASSERT_TRUE(same(a.blockMin[k], b.blockMin[k])) << what << " block " << k;
    ASSERT_TRUE(same(a.correlationMeter[k], b.correlationMeter[k])) << what << " block " << k;
  }
  const float stateA[] = {ca.mMidMean, ca.mSideMean, ca.mFastEnvelope, ca.mSlowEnvelope, ca.mLimiterGain,
                          ca.mOutMidLevel, ca.mOutSideLevel, ca.mLowpassStateL, ca.mLowpassStateR, ca.mCorrelation};
  const float stateB[] = {cb.mMidMean, cb.mSideMean, cb.mFastEnvelope, cb.mSlowEnvelope, cb.mLimiterGain,
                          cb.mOutMidLevel, cb.mOutSideLevel, cb.mLowpassStateL, cb.mLowpassStateR, cb.mCorrelation};
  for (int j = 0; j < 10; ++j) EXPECT_TRUE(same(stateA[j], stateB[j])) << what << " state value " << j;
  EXPECT_EQ(ca.mDelayPos, cb.mDelayPos) << what;
  EXPECT_EQ(ca.mHistoryPos, cb.mHistoryPos) << what;
  EXPECT_EQ(std::memcmp(ca.mDelayLine, cb.mDelayLine, sizeof ca.mDelayLine), 0) << what;
}

struct Worst {
  double output = 0, meter = 0;
};

// Outputs and meters of the shipped block within their bounds of the reference; NaN where it has NaN.
Worst ExpectClose(const Trace& ref, const Trace& fast, const std::string& what) {
  Worst w;
  EXPECT_EQ(ref.left.size(), fast.left.size()) << what;
  for (std::size_t i = 0; i < ref.left.size(); ++i) {
    const double scale = std::fmax(std::fabs(ref.left[i]), std::fabs(ref.right[i]));
    const double ul = UlpsOf(ref.left[i], fast.left[i], scale);
    const double ur = UlpsOf(ref.right[i], fast.right[i], scale);
    w.output = std::fmax(w.output, std::fmax(ul, ur));
    if (ul > kMaxOutputUlps || ur > kMaxOutputUlps) {
      ADD_FAILURE() << what << " frame " << i << ": reference (" << ref.left[i] << ", " << ref.right[i]
                    << ") shipped (" << fast.left[i] << ", " << fast.right[i] << ")";
      return w;
    }
  }
  for (std::size_t k = 0; k < ref.blockMin.size(); ++k) {
    const double um = FloatUlps(ref.blockMin[k], fast.blockMin[k]);
    const double uc = FloatUlps(ref.correlationMeter[k], fast.correlationMeter[k]);
    w.meter = std::fmax(w.meter, std::fmax(um, uc));
    if (um > kMaxMeterUlps || uc > kMaxMeterUlps) {
      ADD_FAILURE() << what << " block " << k << ": block minimum " << ref.blockMin[k] << " vs " << fast.blockMin[k]
                    << ", correlation meter " << ref.correlationMeter[k] << " vs " << fast.correlationMeter[k];
      return w;
    }
  }
  return w;
}

std::unique_ptr<Spanwright2Core> MakeCore(double sampleRate, const Settings& s) {
  auto core = std::make_unique<Spanwright2Core>();
  Configure(*core, sampleRate, s);
  return core;
}

std::vector<int> RandomSplits(unsigned seed, int maxBlock) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> size(0, maxBlock);
  std::vector<int> sizes(97);
  for (int& n : sizes) n = size(rng);
  sizes[0] = std::max(sizes[0], 1);
  return sizes;
}

// ---- Tests ---------------------------------------------------------------------------------------

using MatrixParam = std::tuple<double, Signal>;

class BlockMatrix : public ::testing::TestWithParam<MatrixParam> {};

// Every parameter setting at this rate and signal, in random splits of up to 600 frames, in place and
// not: bit-identical with the C library's functions, within the bounds with the vector kernels.
TEST_P(BlockMatrix, ChunkedBlockMatchesThePerSampleLoop) {
  const auto [sampleRate, kind] = GetParam();
  const int frames = 2 * 4001 + 3000 + int(sampleRate / 1000);  // past a full analysis window at 192 kHz
  const Stereo signal = MakeSignal(kind, frames, 11u + unsigned(kind));
  Worst worst;
  unsigned seed = 5;
  for (const Settings& settings : kSettings) {
    const std::vector<int> sizes = RandomSplits(seed++, 600);
    const bool inPlace = (seed % 2) == 0;
    const std::string what = std::string(settings.name) + (inPlace ? " in place" : "");
    auto ref = MakeCore(sampleRate, settings);
    auto lib = MakeCore(sampleRate, settings);
    auto fast = MakeCore(sampleRate, settings);
    const Trace tRef = RunBlocks(*ref, ByReference, signal, sizes, inPlace);
    const Trace tLib = RunBlocks(*lib, ByLibraryKernels, signal, sizes, inPlace);
    const Trace tFast = RunBlocks(*fast, ByShippedBlock, signal, sizes, inPlace);
    ExpectIdentical(tRef, tLib, *ref, *lib, what);
    const Worst w = ExpectClose(tRef, tFast, what);
    worst.output = std::fmax(worst.output, w.output);
    worst.meter = std::fmax(worst.meter, w.meter);
    // Every instruction set's kernels give the shipped block's bits, so the output does not depend
    // on the processor.
    auto base = MakeCore(sampleRate, settings);
    ExpectIdentical(tFast, RunBlocks(*base, ByBaselineKernels, signal, sizes, inPlace), *fast, *base,
                    what + " (SSE2 kernels)");
    if (spanwright::vmath::IsaAvailable(spanwright::vmath::Isa::kAvx2)) {
      auto avx2 = MakeCore(sampleRate, settings);
      ExpectIdentical(tFast, RunBlocks(*avx2, ByAvx2Kernels, signal, sizes, inPlace), *fast, *avx2,
                      what + " (AVX2 kernels)");
    }
  }
  RecordProperty("worst_output_ulps", std::to_string(worst.output));
  RecordProperty("worst_meter_ulps", std::to_string(worst.meter));
  std::printf("worst difference: outputs %.2f ulp, meters %.0f ulp\n", worst.output, worst.meter);
}

INSTANTIATE_TEST_SUITE_P(
    RatesAndSignals, BlockMatrix,
    ::testing::Combine(::testing::Values(44100.0, 96000.0, 192000.0),
                       ::testing::Values(Signal::kNoise, Signal::kOpposite, Signal::kIdentical, Signal::kWide,
                                         Signal::kSilence, Signal::kBursts, Signal::kNonFinite, Signal::kTiny,
                                         Signal::kHuge, Signal::kLargest)),
    [](const auto& info) {
      return std::string(SignalName(std::get<1>(info.param))) + "_" +
             std::to_string(int(std::get<0>(info.param)));
    });

// Every block size from 1 to 600, each run with an empty block after every fifth, on noise that
// turns into opposite channels (both limiter regimes) at 44.1 kHz; and blocks of 0 frames alone.
TEST(BlockSizes, EveryBlockSizeFromZeroTo600MatchesThePerSampleLoop) {
  constexpr int kFrames = 2600;
  Stereo signal = MakeSignal(Signal::kNoise, kFrames, 3);
  const Stereo opposite = MakeSignal(Signal::kOpposite, kFrames, 4);
  for (int i = kFrames / 3; i < kFrames; ++i) {
    signal.left[i] = opposite.left[i];
    signal.right[i] = opposite.right[i] + ((i % 400 < 200) ? 0.05 * signal.right[i] : 0.0);
  }
  const Settings settings{"Wide", 160, 0, 0, 1.0, 120};
  // The same warmed-up state for all sizes, so the limiter is active from the first frame.
  const Stereo warmup = MakeSignal(Signal::kOpposite, 3000, 9);
  auto warm = [&] {
    auto core = MakeCore(44100.0, settings);
    RunBlocks(*core, ByReference, warmup, {3000});
    return core;
  };
  Worst worst;
  for (int size = 0; size <= 600; ++size) {
    const std::string what = "block size " + std::to_string(size);
    std::vector<int> sizes = size == 0 ? std::vector<int>{0} : std::vector<int>{size, size, size, size, size, 0};
    auto ref = warm();
    auto lib = warm();
    auto fast = warm();
    const Stereo& s = size == 0 ? Stereo{{}, {}} : signal;
    const Trace tRef = RunBlocks(*ref, ByReference, s, sizes);
    const Trace tLib = RunBlocks(*lib, ByLibraryKernels, s, sizes);
    const Trace tFast = RunBlocks(*fast, ByShippedBlock, s, sizes);
    ExpectIdentical(tRef, tLib, *ref, *lib, what);
    const Worst w = ExpectClose(tRef, tFast, what);
    worst.output = std::fmax(worst.output, w.output);
    worst.meter = std::fmax(worst.meter, w.meter);
    if (HasFailure()) break;
  }
  std::printf("worst difference: outputs %.2f ulp, meters %.0f ulp\n", worst.output, worst.meter);
}

// Parameters that change between blocks (as host automation does), bypass toggling mid-stream
// included, at 96 kHz.
TEST(BlockAutomation, ParameterChangesBetweenBlocksMatchThePerSampleLoop) {
  const Stereo signal = MakeSignal(Signal::kWide, 30000, 21);
  const std::vector<int> sizes = RandomSplits(77, 300);
  auto automate = [](Spanwright2Core& core, int k) {
    switch (k % 9) {
      case 1: core.ParamChanged(spanwright::kBypass, (k / 9) % 2); break;
      case 2: core.ParamChanged(spanwright::kWidth, 20.0 * (k % 11)); break;
      case 3: core.ParamChanged(spanwright::kCorrelationLimiter, (k / 27) % 2); break;
      case 4: core.ParamChanged(spanwright::kSpeed, (k % 5) / 4.0); break;
      case 5: core.ParamChanged(spanwright::kFrequency, 30.0 + 27.0 * (k % 11)); break;
      case 6: core.ParamChanged(spanwright::kBassMono, (k / 18) % 2); break;
      case 7: core.ParamChanged(spanwright::kGainTrim, -5.0 + (k % 11)); break;
      default: break;
    }
  };
  auto ref = MakeCore(96000.0, kSettings[0]);
  auto lib = MakeCore(96000.0, kSettings[0]);
  auto fast = MakeCore(96000.0, kSettings[0]);
  const Trace tRef = RunBlocks(*ref, ByReference, signal, sizes, false, automate);
  const Trace tLib = RunBlocks(*lib, ByLibraryKernels, signal, sizes, false, automate);
  const Trace tFast = RunBlocks(*fast, ByShippedBlock, signal, sizes, false, automate);
  ExpectIdentical(tRef, tLib, *ref, *lib, "automation");
  ExpectClose(tRef, tFast, "automation");
}

// The floating-point modes: set during the block (subnormal inputs flush), both clear afterwards even
// when the caller had set them.
TEST(BlockModes, FlushModesHoldInsideTheBlockAndAreTheCallersAfter) {
  const unsigned saved = _mm_getcsr();
  for (unsigned callers : {0u, 0x8040u}) {
    auto core = MakeCore(44100.0, Settings{"Bypassed", 100, 0, 1});
    _mm_setcsr((saved & ~0x8040u) | callers);
    std::vector<double> inL(600, 1e-40), inR(600, -1e-40), outL(600), outR(600);
    double* in[2] = {inL.data(), inR.data()};
    double* out[2] = {outL.data(), outR.data()};
    core->ProcessBlock(in, out, 600);
    const unsigned after = _mm_getcsr();
    _mm_setcsr(saved);
    EXPECT_EQ(after & 0x8040u, callers);
    // Bypassed: the output is the converted input of 500 frames earlier, flushed to zero inside the block.
    for (int i = 500; i < 600; ++i) EXPECT_EQ(Bits(outL[i]), Bits(0.0)) << i;
  }
}

}  // namespace
