// Array logarithm, exponential and power for the block processing, compiled three times from one
// source (VectorMathKernels.inc): for baseline x86-64 (SSE2), AVX2 and AVX-512, the widest the
// processor has picked once when the library loads. Called on the audio thread; holds only constant tables and the dispatch choice, both fixed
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
typedef double V8d __attribute__((vector_size(64)));
typedef std::int64_t V8l __attribute__((vector_size(64)));
typedef float V16f __attribute__((vector_size(64)));
typedef std::int32_t V16i __attribute__((vector_size(64)));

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
SW_INLINE V8l BitsOf(V8d x) { return (V8l)x; }
SW_INLINE V8d DoublesOf(V8l x) { return (V8d)x; }
SW_INLINE V16i BitsOf(V16f x) { return (V16i)x; }
SW_INLINE V16f FloatsOf(V16i x) { return (V16f)x; }
// Lane-wise mask ? a : b through bit operations, which every instruction set keeps in vectors.
SW_INLINE V8f Select(V8i mask, V8f a, V8f b) {
  const V8i bitsB = BitsOf(b);
  return FloatsOf(bitsB ^ ((BitsOf(a) ^ bitsB) & mask));
}
SW_INLINE V4d Select(V4l mask, V4d a, V4d b) { return mask ? a : b; }
SW_INLINE V8d Select(V8l mask, V8d a, V8d b) {
  const V8l bitsB = BitsOf(b);
  return DoublesOf(bitsB ^ ((BitsOf(a) ^ bitsB) & mask));
}
SW_INLINE V16f Select(V16i mask, V16f a, V16f b) {
  const V16i bitsB = BitsOf(b);
  return FloatsOf(bitsB ^ ((BitsOf(a) ^ bitsB) & mask));
}
SW_INLINE bool AnyLane(V4i mask) {
  struct Words {
    std::uint64_t w[2];
  };
  const Words words = Bitcast<Words>(mask);
  return (words.w[0] | words.w[1]) != 0;
}
template <typename V>
SW_INLINE bool AnyLaneOf(V mask) {
  struct Words {
    std::uint64_t w[sizeof(V) / 8];
  };
  const Words words = Bitcast<Words>(mask);
  std::uint64_t any = 0;
  for (std::uint64_t w : words.w) any |= w;
  return any != 0;
}
SW_INLINE bool AnyLane(V16i mask) { return AnyLaneOf(mask); }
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
#define SW_VM_ISA 0
constexpr int kLanes = 4;
typedef V4f FD;
typedef V4i ID;
typedef V4d DV;
typedef V4l LV;
typedef V8f FV;
typedef V8i IV;
#include "VectorMathKernels.inc"
#undef SW_VM_ISA
}  // namespace baseline

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
#define SW_VM_ISA 1
constexpr int kLanes = 4;
typedef V4f FD;
typedef V4i ID;
typedef V4d DV;
typedef V4l LV;
typedef V8f FV;
typedef V8i IV;
#include "VectorMathKernels.inc"
#undef SW_VM_ISA
}  // namespace avx2
#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,avx512bw,avx512vl")
namespace avx512 {
#define SW_VM_ISA 2
constexpr int kLanes = 8;
typedef V8f FD;
typedef V8i ID;
typedef V8d DV;
typedef V8l LV;
typedef V16f FV;
typedef V16i IV;
#include "VectorMathKernels.inc"
#undef SW_VM_ISA
}  // namespace avx512
#pragma GCC pop_options

const Kernels kBaseline = {baseline::Log,     baseline::Exp,     baseline::Pow,
                           baseline::LogFast, baseline::ExpFast, baseline::ExpPowFast};
const Kernels kAvx2 = {avx2::Log, avx2::Exp, avx2::Pow, avx2::LogFast, avx2::ExpFast, avx2::ExpPowFast};
const Kernels kAvx512 = {avx512::Log,     avx512::Exp,     avx512::Pow,
                         avx512::LogFast, avx512::ExpFast, avx512::ExpPowFast};

bool Supports(Isa isa) noexcept {
  __builtin_cpu_init();
  switch (isa) {
    case Isa::kAvx512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
    case Isa::kAvx2:
      return __builtin_cpu_supports("avx2");
    case Isa::kBaseline:
      break;
  }
  return true;
}

const Kernels& Active() noexcept {
  static const Kernels& active = Supports(Isa::kAvx512) ? kAvx512 : Supports(Isa::kAvx2) ? kAvx2 : kBaseline;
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

bool IsaAvailable(Isa isa) noexcept { return Supports(isa); }
const Kernels& KernelsFor(Isa isa) noexcept {
  return isa == Isa::kAvx512 ? kAvx512 : isa == Isa::kAvx2 ? kAvx2 : kBaseline;
}
Isa ActiveIsa() noexcept {
  return &Active() == &kAvx512 ? Isa::kAvx512 : &Active() == &kAvx2 ? Isa::kAvx2 : Isa::kBaseline;
}

}  // namespace spanwright::vmath
