// Array logarithm, exponential and power for the block processing, compiled twice from one source
// (VectorMathKernels.inc): for baseline x86-64 (SSE2) and for AVX2, picked once when the library
// loads. Called on the audio thread; holds only constant tables and the dispatch choice, both fixed
// before any instance exists.
//
// Method: a float widens exactly to double, so each kernel works in double with an error near
// 2^-49 and rounds once at the end; a float result is then wrong only when the exact value lies
// within that error of a rounding boundary.
#include "VectorMath.h"

#include <immintrin.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace spanwright::vmath {
namespace {

typedef float V4f __attribute__((vector_size(16)));
typedef std::int32_t V4i __attribute__((vector_size(16)));
typedef double V4d __attribute__((vector_size(32)));
typedef std::int64_t V4l __attribute__((vector_size(32)));
typedef float V8f __attribute__((vector_size(32)));
typedef std::int32_t V8i __attribute__((vector_size(32)));

#define SW_INLINE static inline __attribute__((always_inline))

template <typename To, typename From>
SW_INLINE To Bitcast(From x) {
  static_assert(sizeof(To) == sizeof(From));
  To r;
  std::memcpy(&r, &x, sizeof r);
  return r;
}
// Vector casts between types of one size reinterpret the bits.
SW_INLINE V4i BitsOf(V4f x) { return (V4i)x; }
SW_INLINE V8i BitsOf(V8f x) { return (V8i)x; }
SW_INLINE V8f FloatsOf(V8i x) { return (V8f)x; }
SW_INLINE V4f FloatsOf(V4i x) { return (V4f)x; }
SW_INLINE V4l BitsOf(V4d x) { return (V4l)x; }
SW_INLINE V4d DoublesOf(V4l x) { return (V4d)x; }
SW_INLINE V4d Splat(double v) { return V4d{v, v, v, v}; }
// Lane-wise mask ? a : b through bit operations, which every instruction set keeps in vectors.
SW_INLINE V8f Select(V8i mask, V8f a, V8f b) {
  const V8i bitsB = BitsOf(b);
  return FloatsOf(bitsB ^ ((BitsOf(a) ^ bitsB) & mask));
}
SW_INLINE V4d Select(V4l mask, V4d a, V4d b) { return mask ? a : b; }
SW_INLINE bool AnyLane(V4i mask) {
  struct Words {
    std::uint64_t w[2];
  };
  const Words words = Bitcast<Words>(mask);
  return (words.w[0] | words.w[1]) != 0;
}
SW_INLINE bool AnyLane(V8i mask) {
  struct Words {
    std::uint64_t w[4];
  };
  const Words words = Bitcast<Words>(mask);
  return (words.w[0] | words.w[1] | words.w[2] | words.w[3]) != 0;
}

constexpr double kLn2 = 0x1.62e42fefa39efp-1;
constexpr double kThirtyTwoOverLn2 = 0x1.71547652b82fep5;
// ln 2 / 32 split so that its high part times any integer below 2^13 is exact.
constexpr double kLn2By32Hi = 0x1.62e42fefa0000p-6;
constexpr double kLn2By32Lo = 0x1.cf79abc9e3b3ap-45;
constexpr double kRoundShift = 0x1.8p52;  // adding it rounds a double below 2^51 to an integer
constexpr std::int64_t kRoundShiftBits = 0x4338000000000000;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr double kInfD = std::numeric_limits<double>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Single-precision splits of ln 2: the high parts times any exponent in range are exact.
constexpr float kLn2HiF = 0x1.62e3p-1f;           // for the logarithm, exponents below 2^7
constexpr float kLn2LoF = 0x1.2fefa4p-17f;
constexpr float kExpLn2HiF = 0x1.62e4p-1f;        // for the exponential, exponents below 2^9
constexpr float kExpLn2LoF = 0x1.7f7d1cp-20f;
constexpr float kLog2eF = 0x1.715476p0f;

// Logarithm table: the mantissa range [sqrt(1/2), sqrt(2)) cut by its leading seven fraction bits
// into 128 slots, each with c close to 1 / (its middle) and -log(c). The slot holding 1 has c = 1,
// which keeps results near log(1) = 0 accurate relative to their size.
constexpr int kLogTableBits = 7;
constexpr std::int32_t kSqrtHalfBits = 0x3f3504f3;  // sqrt(1/2) as float bits

struct LogEntry {
  double invC;
  double logC;
};

struct LogTable {
  LogEntry entry[1 << kLogTableBits];
  LogTable() noexcept {
    constexpr int kShift = 23 - kLogTableBits;
    for (int i = 0; i < (1 << kLogTableBits); ++i) {
      const float lo = Bitcast<float>(std::int32_t((i << kShift) + kSqrtHalfBits));
      const float hi = Bitcast<float>(std::int32_t(((i + 1) << kShift) - 1 + kSqrtHalfBits));
      const bool holdsOne = lo <= 1.0f && 1.0f <= hi;
      const double c = holdsOne ? 1.0 : double(float(2.0 / (double(lo) + double(hi))));
      entry[i] = {c, -std::log(c)};
    }
  }
};

// 2^(j/32) for j = 0 .. 31.
struct ExpTable {
  double twoToJ[32];
  ExpTable() noexcept {
    for (int j = 0; j < 32; ++j) twoToJ[j] = std::exp2(j / 32.0);
  }
};

// Filled during static initialisation, before the host can create an instance.
const LogTable kLogTable;
const ExpTable kExpTable;

namespace baseline {
#define SW_VM_AVX2 0
#include "VectorMathKernels.inc"
#undef SW_VM_AVX2
}  // namespace baseline

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
#define SW_VM_AVX2 1
#include "VectorMathKernels.inc"
#undef SW_VM_AVX2
}  // namespace avx2
#pragma GCC pop_options

const Kernels kBaseline = {baseline::Log,     baseline::Exp,     baseline::Pow,
                           baseline::LogFast, baseline::ExpFast, baseline::ExpPowFast};
const Kernels kAvx2 = {avx2::Log, avx2::Exp, avx2::Pow, avx2::LogFast, avx2::ExpFast, avx2::ExpPowFast};

bool HasAvx2() noexcept {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}

const Kernels& Active() noexcept {
  static const Kernels& active = HasAvx2() ? kAvx2 : kBaseline;
  return active;
}
const Kernels& kLoadTimeChoice = Active();  // settles the choice before the audio thread runs

}  // namespace

void LogArray(const float* in, float* out, int count) noexcept { Active().log(in, out, count); }
void ExpArray(const float* in, float* out, int count) noexcept { Active().exp(in, out, count); }
void PowArray(const float* base, float exponent, float* out, int count) noexcept {
  Active().pow(base, exponent, out, count);
}
void LogFastArray(const float* in, float* out, int count) noexcept {
  Active().logFast(in, out, count);
}
void ExpFastArray(const float* in, float* out, int count) noexcept {
  Active().expFast(in, out, count);
}
void ExpPowFastArray(const float* arg, float exponentA, float exponentB, float* e, float* powA,
                     float* powB, int count) noexcept {
  Active().expPowFast(arg, exponentA, exponentB, e, powA, powB, count);
}

bool IsaAvailable(Isa isa) noexcept { return isa == Isa::kBaseline || HasAvx2(); }
const Kernels& KernelsFor(Isa isa) noexcept { return isa == Isa::kAvx2 ? kAvx2 : kBaseline; }
Isa ActiveIsa() noexcept { return &Active() == &kAvx2 ? Isa::kAvx2 : Isa::kBaseline; }

}  // namespace spanwright::vmath
