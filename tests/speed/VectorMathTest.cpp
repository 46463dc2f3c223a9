// The vector logarithm, exponential and powers against the C library, bit pattern by bit pattern:
// every positive float for the logarithms, every float for the exponential, every limiter gain for
// the powers, on each instruction set the processor offers. Single-threaded test program.
#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "VectorMath.h"

namespace {

using spanwright::vmath::Isa;
using spanwright::vmath::Kernels;
using spanwright::vmath::KernelsFor;

// Under the sanitizers the loops run far slower: there every 61st pattern is checked.
#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t kStride = 61;
#else
constexpr std::uint64_t kStride = 1;
#endif

// Largest differences allowed against the C library, which is itself within 1 ulp of exact.
constexpr std::int64_t kMaxUlpExact = 1;  // LogArray, ExpArray, PowArray, LogFastArray, exp of ExpPowFast
constexpr std::int64_t kMaxUlpPowFast = 3;  // the powers of ExpPowFastArray over limiter gains

float FromBits(std::uint32_t bits) {
  float x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

std::uint32_t ToBits(float x) {
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// Position on the number line in ulps, continuous through zero.
std::int64_t Ordinal(float x) {
  const std::int32_t i = static_cast<std::int32_t>(ToBits(x));
  return i < 0 ? std::int64_t(INT32_MIN) - i : i;
}

// Distance in ulps; NaN only matches NaN.
std::int64_t UlpDistance(float expected, float actual) {
  if (std::isnan(expected) || std::isnan(actual))
    return std::isnan(expected) == std::isnan(actual) ? 0 : std::numeric_limits<std::int64_t>::max();
  return std::llabs(Ordinal(expected) - Ordinal(actual));
}

struct WorstCase {
  std::int64_t ulps = 0;
  float input = 0.0f, expected = 0.0f, actual = 0.0f;
  void Note(float in, float want, float got) {
    const std::int64_t d = UlpDistance(want, got);
    if (d > ulps) *this = {d, in, want, got};
  }
  std::string Describe() const {
    char text[160];
    std::snprintf(text, sizeof text, "worst %lld ulp at x=%a: library %a, vector %a", (long long)ulps,
                  input, expected, actual);
    return text;
  }
};

// Floating-point modes as the block sets them, or both clear.
class DenormalModes {
 public:
  explicit DenormalModes(bool on) : mSaved(_mm_getcsr()) {
    _mm_setcsr(on ? (mSaved | 0x8040u) : (mSaved & ~0x8040u));
  }
  ~DenormalModes() { _mm_setcsr(mSaved); }

 private:
  unsigned mSaved;
};

std::vector<Isa> AvailableIsas() {
  std::vector<Isa> isas{Isa::kBaseline};
  for (Isa isa : {Isa::kAvx2, Isa::kAvx512})
    if (spanwright::vmath::IsaAvailable(isa)) isas.push_back(isa);
  return isas;
}

std::string IsaName(Isa isa) {
  return isa == Isa::kAvx512 ? "Avx512" : isa == Isa::kAvx2 ? "Avx2" : "Baseline";
}

constexpr int kSlices = 16;
constexpr int kBatch = 4096;

// Calls `check` with batches of bit patterns from [first, last), one slice of them, every
// `stride`-th pattern (times kStride).
template <typename Check>
void ForSlice(std::uint64_t first, std::uint64_t last, int slice, Check check, std::uint64_t stride = 1) {
  stride *= kStride;
  const std::uint64_t span = (last - first + kSlices - 1) / kSlices;
  const std::uint64_t begin = first + span * slice;
  const std::uint64_t end = std::min(last, begin + span);
  std::vector<float> in(kBatch);
  for (std::uint64_t base = begin; base < end; base += kBatch * stride) {
    int n = 0;
    for (std::uint64_t b = base; b < end && n < kBatch; b += stride) in[n++] = FromBits(std::uint32_t(b));
    check(in.data(), n);
  }
}

class VectorMathSlice : public ::testing::TestWithParam<std::tuple<Isa, int>> {
 protected:
  const Kernels& kernels() const { return KernelsFor(std::get<0>(GetParam())); }
  int slice() const { return std::get<1>(GetParam()); }
};

// Every float from +0 to +inf, subnormals included, with the modes clear.
TEST_P(VectorMathSlice, LogarithmsOfEveryPositiveFloatMatchTheLibrary) {
  DenormalModes modes(false);
  WorstCase exact, fast;
  std::vector<float> outExact(kBatch), outFast(kBatch);
  ForSlice(0x00000000u, 0x7f800001u, slice(), [&](const float* in, int n) {
    kernels().log(in, outExact.data(), n);
    kernels().logFast(in, outFast.data(), n);
    for (int i = 0; i < n; ++i) {
      const float want = logf(in[i]);
      exact.Note(in[i], want, outExact[i]);
      fast.Note(in[i], want, outFast[i]);
    }
  });
  EXPECT_LE(exact.ulps, kMaxUlpExact) << exact.Describe();
  EXPECT_LE(fast.ulps, kMaxUlpExact) << fast.Describe();
}

// Every float from -0 down to -105, where the block's levels lie and results reach zero, and every
// 7th of all other patterns (positive values, overflow, NaN), with the modes clear.
TEST_P(VectorMathSlice, ExponentialsMatchTheLibrary) {
  DenormalModes modes(false);
  WorstCase exact, fast;
  std::vector<float> outExact(kBatch), outFast(kBatch), outFastAlone(kBatch), powA(kBatch), powB(kBatch);
  const auto check = [&](const float* in, int n) {
    kernels().exp(in, outExact.data(), n);
    kernels().expPowFast(in, 0.67f, -0.33f, outFast.data(), powA.data(), powB.data(), n);
    kernels().expFast(in, outFastAlone.data(), n);
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(UlpDistance(outFast[i], outFastAlone[i]), 0) << in[i];
      const float want = expf(in[i]);
      exact.Note(in[i], want, outExact[i]);
      fast.Note(in[i], want, outFast[i]);
    }
  };
  const std::uint64_t minus105 = ToBits(-105.0f);
  ForSlice(0x80000000u, minus105 + 1, slice(), check);
  ForSlice(0x00000000u, 0x80000000u, slice(), check, 7);
  ForSlice(minus105 + 1, 0x100000000u, slice(), check, 7);
  EXPECT_LE(exact.ulps, kMaxUlpExact) << exact.Describe();
  EXPECT_LE(fast.ulps, kMaxUlpExact) << fast.Describe();
}

INSTANTIATE_TEST_SUITE_P(AllPatterns, VectorMathSlice,
                         ::testing::Combine(::testing::ValuesIn(AvailableIsas()), ::testing::Range(0, kSlices)),
                         [](const auto& info) {
                           return IsaName(std::get<0>(info.param)) + "_slice" + std::to_string(std::get<1>(info.param));
                         });

class VectorMathIsa : public ::testing::TestWithParam<Isa> {
 protected:
  const Kernels& kernels() const { return KernelsFor(GetParam()); }
};

// The limiter raises gains in (0.1, 1) to these two powers.
TEST_P(VectorMathIsa, PowersOfEveryLimiterGainMatchTheLibrary) {
  DenormalModes modes(true);
  const std::uint64_t first = ToBits(0.1f), last = ToBits(1.0f) + 1;
  for (const float exponent : {0.67f, -0.33f}) {
    WorstCase worst;
    std::vector<float> in(kBatch), out(kBatch);
    for (std::uint64_t base = first; base < last; base += kBatch) {
      const int n = int(std::min<std::uint64_t>(kBatch, last - base));
      for (int i = 0; i < n; ++i) in[i] = FromBits(std::uint32_t(base + i));
      kernels().pow(in.data(), exponent, out.data(), n);
      for (int i = 0; i < n; ++i) worst.Note(in[i], powf(in[i], exponent), out[i]);
    }
    EXPECT_LE(worst.ulps, kMaxUlpExact) << "exponent " << exponent << ": " << worst.Describe();
  }
}

// The fast powers, for every exponent argument whose exponential is a limiter gain in (0.1, 1).
TEST_P(VectorMathIsa, FastPowersOfLimiterGainsStayWithinTheirBound) {
  DenormalModes modes(true);
  const std::uint64_t first = ToBits(-0.0f), last = ToBits(std::log(0.1f)) + 1;
  WorstCase worstA, worstB;
  std::vector<float> in(kBatch), e(kBatch), powA(kBatch), powB(kBatch);
  for (std::uint64_t base = first; base < last; base += kBatch) {
    const int n = int(std::min<std::uint64_t>(kBatch, last - base));
    for (int i = 0; i < n; ++i) in[i] = FromBits(std::uint32_t(base + i));
    kernels().expPowFast(in.data(), 0.67f, -0.33f, e.data(), powA.data(), powB.data(), n);
    for (int i = 0; i < n; ++i) {
      if (!(e[i] > 0.1f && e[i] < 1.0f)) continue;
      worstA.Note(e[i], powf(e[i], 0.67f), powA[i]);
      worstB.Note(e[i], powf(e[i], -0.33f), powB[i]);
    }
  }
  EXPECT_LE(worstA.ulps, kMaxUlpPowFast) << worstA.Describe();
  EXPECT_LE(worstB.ulps, kMaxUlpPowFast) << worstB.Describe();
}

// With flush-to-zero and denormals-are-zero on, results below the float range flush exactly as the
// library's do, and positive subnormal inputs still give their true logarithm.
TEST_P(VectorMathIsa, UnderflowFollowsTheFloatingPointModes) {
  DenormalModes modes(true);
  WorstCase exact, fast;
  std::vector<float> in(kBatch), out(kBatch), outFast(kBatch), powA(kBatch), powB(kBatch);
  const std::uint64_t first = ToBits(-87.0f), last = ToBits(-105.0f);
  for (std::uint64_t base = first; base < last; base += kBatch) {
    const int n = int(std::min<std::uint64_t>(kBatch, last - base));
    for (int i = 0; i < n; ++i) in[i] = FromBits(std::uint32_t(base + i));
    kernels().exp(in.data(), out.data(), n);
    kernels().expPowFast(in.data(), 0.67f, -0.33f, outFast.data(), powA.data(), powB.data(), n);
    for (int i = 0; i < n; ++i) {
      const float want = expf(in[i]);
      exact.Note(in[i], want, out[i]);
      fast.Note(in[i], want, outFast[i]);
      if (want < std::numeric_limits<float>::min()) {
        ASSERT_EQ(out[i], 0.0f) << in[i];
        ASSERT_EQ(outFast[i], 0.0f) << in[i];
      }
    }
  }
  EXPECT_LE(exact.ulps, kMaxUlpExact) << exact.Describe();
  EXPECT_LE(fast.ulps, kMaxUlpExact) << fast.Describe();

  const std::uint32_t subnormals[] = {1, 0x00400000, 0x007fffff};
  for (const std::uint32_t bits : subnormals) {
    const float x = FromBits(bits);
    float exactLog, fastLog;
    kernels().log(&x, &exactLog, 1);
    kernels().logFast(&x, &fastLog, 1);
    // 2^-149 times the pattern read as an integer: computed without touching a subnormal.
    const float trueLog = float(std::log(double(bits)) - 149.0 * std::log(2.0));
    EXPECT_LE(UlpDistance(trueLog, exactLog), kMaxUlpExact) << x;
    EXPECT_LE(UlpDistance(trueLog, fastLog), kMaxUlpExact) << x;
  }
}

struct SpecialCase {
  const char* name;
  float x;
  float log;  // expected logarithm (NaN: any NaN)
  float exp;  // expected exponential
};

TEST_P(VectorMathIsa, SpecialValuesFollowTheLibrary) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  const SpecialCase cases[] = {
      {"plus zero", 0.0f, -kInf, 1.0f},
      {"minus zero", -0.0f, -kInf, 1.0f},
      {"one", 1.0f, 0.0f, 2.7182817f},
      {"level floor", 1e-7f, logf(1e-7f), expf(1e-7f)},
      {"plus infinity", kInf, kInf, kInf},
      {"minus infinity", -kInf, kNaN, 0.0f},
      {"quiet NaN", kNaN, kNaN, kNaN},
      {"negative NaN", -kNaN, kNaN, kNaN},
      {"signalling NaN", FromBits(0x7f800001), kNaN, kNaN},
      {"minus one", -1.0f, kNaN, expf(-1.0f)},
      {"largest float", 3.4028235e38f, logf(3.4028235e38f), kInf},
      {"exp overflow edge", 88.72284f, logf(88.72284f), expf(88.72284f)},
      {"exp just over", 88.72285f, logf(88.72285f), kInf},
      {"very negative", -1e30f, kNaN, 0.0f},
  };
  DenormalModes modes(true);
  for (const SpecialCase& c : cases) {
    // Every lane position of a vector, and a partial last vector.
    for (int count : {1, 3, 4, 7, 8, 9}) {
      std::vector<float> in(count, c.x), log(count), logFast(count), exp(count), e(count), a(count), b(count);
      kernels().log(in.data(), log.data(), count);
      kernels().logFast(in.data(), logFast.data(), count);
      kernels().exp(in.data(), exp.data(), count);
      kernels().expPowFast(in.data(), 0.67f, -0.33f, e.data(), a.data(), b.data(), count);
      for (int i = 0; i < count; ++i) {
        EXPECT_EQ(UlpDistance(c.log, log[i]), 0) << c.name << " log " << log[i];
        EXPECT_EQ(UlpDistance(c.log, logFast[i]), 0) << c.name << " fast log " << logFast[i];
        EXPECT_EQ(UlpDistance(c.exp, exp[i]), 0) << c.name << " exp " << exp[i];
        EXPECT_EQ(UlpDistance(c.exp, e[i]), 0) << c.name << " fast exp " << e[i];
      }
    }
  }
  const float bases[] = {0.0f, 1.0f, kInf, -0.5f, kNaN};
  for (const float base : bases) {
    for (const float exponent : {0.67f, -0.33f}) {
      float out;
      kernels().pow(&base, exponent, &out, 1);
      EXPECT_EQ(UlpDistance(powf(base, exponent), out), 0) << base << "^" << exponent;
    }
  }
}

// Counts that leave partial vectors, in place, write exactly `count` values.
TEST_P(VectorMathIsa, AnyCountInPlaceWritesOnlyItsValues) {
  for (int count = 0; count <= 20; ++count) {
    std::vector<float> data(24, 7.0f), sentinel(24, 7.0f);
    for (int i = 0; i < count; ++i) data[i] = sentinel[i] = 0.25f + i;
    kernels().log(data.data(), data.data(), count);
    kernels().logFast(data.data() + 0, data.data() + 0, 0);
    for (int i = 0; i < 24; ++i) {
      if (i < count)
        EXPECT_LE(UlpDistance(logf(sentinel[i]), data[i]), kMaxUlpExact);
      else
        EXPECT_EQ(data[i], 7.0f) << "count " << count << " wrote index " << i;
    }
  }
}

// Every instruction set produces the baseline's bits, so results do not depend on the processor.
TEST(VectorMathIsas, AgreeBitForBit) {
  const Kernels& base = KernelsFor(Isa::kBaseline);
  std::vector<float> in(kBatch), r[2][6];
  for (auto& side : r)
    for (auto& v : side) v.resize(kBatch);
  for (const Isa isa : AvailableIsas()) {
    if (isa == Isa::kBaseline) continue;
    const Kernels& other = KernelsFor(isa);
    for (std::uint64_t start = 0; start < 0x100000000u; start += 977ull * kBatch) {
      for (int i = 0; i < kBatch; ++i) in[i] = FromBits(std::uint32_t(start + 977ull * i));
      // Odd counts leave a partial last vector in every variant.
      const int n = kBatch - 3;
      int k = 0;
      for (const Kernels* kern : {&base, &other}) {
        kern->log(in.data(), r[k][0].data(), n);
        kern->exp(in.data(), r[k][1].data(), n);
        kern->logFast(in.data(), r[k][2].data(), n);
        kern->expPowFast(in.data(), 0.67f, -0.33f, r[k][3].data(), r[k][4].data(), r[k][5].data(), n);
        ++k;
      }
      for (int f = 0; f < 6; ++f)
        for (int i = 0; i < n; ++i)
          ASSERT_EQ(UlpDistance(r[0][f][i], r[1][f][i]), 0)
              << IsaName(isa) << " function " << f << " x=" << in[i];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, VectorMathIsa, ::testing::ValuesIn(AvailableIsas()),
                         [](const auto& info) { return IsaName(info.param); });

}  // namespace
