// Vectorised single-precision natural logarithm, exponential and power over arrays, for the block
// processing's level analysis and limiter gain. The plain functions compute in double precision
// and round once to float, so each result is the correctly rounded value in all but a handful of
// inputs and stays within 1 ulp of the C library's logf/expf/powf; the Fast ones work in float. Special values follow the C library:
// log(0) = -inf, log(negative) = NaN, NaN in gives NaN out, exp(-inf) = 0, results too small for a
// float become subnormal, or 0 while flush-to-zero is on. Positive subnormal inputs to the logarithm
// are read from their bits, so denormals-are-zero does not change that result.
//
// Pure functions with no state: any thread may call them; the audio thread does, inside ProcessBlock.
// The instruction set is chosen once when the library loads (AVX-512 or AVX2 where the processor
// has them, SSE2 on any other x86-64); all variants give identical results.
#pragma once

namespace spanwright::vmath {

// `in` and `out` may be the same array; `count` may be 0 or any positive number.
void LogArray(const float* in, float* out, int count) noexcept;
void ExpArray(const float* in, float* out, int count) noexcept;
// out[i] = base[i] to the power `exponent`.
void PowArray(const float* base, float exponent, float* out, int count) noexcept;

// Faster single-precision variants for values that feed no running sum, so that an error of an ulp
// cannot accumulate: the logarithm within 1 ulp of the exact value (special values as LogArray);
// e[i] = exp(arg[i]) within 1 ulp, with powA[i] = exp(exponentA * arg[i]) and
// powB[i] = exp(exponentB * arg[i]): these stand for e[i] to those powers, within 3 ulp for the
// limiter's gains (e[i] in (0.1, 1), exponents below 1 in size); the error grows with |arg[i]|.
void LogFastArray(const float* in, float* out, int count) noexcept;
void ExpFastArray(const float* in, float* out, int count) noexcept;  // the e[i] of ExpPowFastArray
void ExpPowFastArray(const float* arg, float exponentA, float exponentB, float* e, float* powA,
                     float* powB, int count) noexcept;

// The variants behind the dispatch, so that each can be checked on a processor that has both.
enum class Isa { kBaseline, kAvx2, kAvx512 };

struct Kernels {
  void (*log)(const float* in, float* out, int count) noexcept;
  void (*exp)(const float* in, float* out, int count) noexcept;
  void (*pow)(const float* base, float exponent, float* out, int count) noexcept;
  void (*logFast)(const float* in, float* out, int count) noexcept;
  void (*expFast)(const float* in, float* out, int count) noexcept;
  void (*expPowFast)(const float* arg, float exponentA, float exponentB, float* e, float* powA,
                     float* powB, int count) noexcept;
};

bool IsaAvailable(Isa isa) noexcept;
const Kernels& KernelsFor(Isa isa) noexcept;  // only for an available instruction set
Isa ActiveIsa() noexcept;                      // the one the plain functions above use

}  // namespace spanwright::vmath
