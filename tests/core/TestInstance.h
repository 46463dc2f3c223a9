// Test fixture helpers: a headless Spanwright2 driven the way a host drives it, plus float/bit utilities.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "Spanwright2.h"

namespace testing_support {

inline uint32_t FloatBits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

inline float FloatFromBits(uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// Distance of `got` from `want` in ulps of the float `scale` (the larger channel of the frame, say); NaN is
// only near NaN.
inline double UlpsApart(double want, double got, double scale) {
  if (std::isnan(want) || std::isnan(got)) return std::isnan(want) == std::isnan(got) ? 0.0 : 1e30;
  const float s = std::fmax(static_cast<float>(std::fabs(scale)), std::numeric_limits<float>::min());
  return std::fabs(want - got) / (static_cast<double>(std::nextafter(s, INFINITY)) - s);
}

// Sets a parameter as a host would: store the plain value (framework clamps), then the change hook.
inline void SetParam(Spanwright2& plug, int idx, double value) {
  plug.GetParam(idx)->Set(value);
  plug.OnParamChange(idx, iplug::kHost);
}

struct StereoBuffer {
  explicit StereoBuffer(int frames = 0) : left(frames, 0.0), right(frames, 0.0) {}
  int Frames() const { return static_cast<int>(left.size()); }
  double* ptrs[2] = {nullptr, nullptr};
  double** Ptrs() {
    ptrs[0] = left.data();
    ptrs[1] = right.data();
    return ptrs;
  }
  std::vector<double> left, right;
};

// Runs a whole signal through ProcessBlock in blocks of blockSize.
inline StereoBuffer Process(Spanwright2& plug, StereoBuffer in, int blockSize) {
  StereoBuffer out(in.Frames());
  for (int start = 0; start < in.Frames(); start += blockSize) {
    const int n = std::min(blockSize, in.Frames() - start);
    double* ip[2] = {in.left.data() + start, in.right.data() + start};
    double* op[2] = {out.left.data() + start, out.right.data() + start};
    plug.ProcessBlock(ip, op, n);
  }
  return out;
}

// Independent noise on the two channels, the same for the same seed.
inline StereoBuffer Noise(int frames, unsigned seed, double amplitude = 0.5) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> dist(-amplitude, amplitude);
  StereoBuffer b(frames);
  for (int i = 0; i < frames; ++i) {
    b.left[i] = dist(rng);
    b.right[i] = dist(rng);
  }
  return b;
}

// An instance set up for processing as a host sets it up, with blocks of up to 512 frames.
struct Prepared {
  explicit Prepared(double rate = 48000) { plug.SetupProcessing(rate, 512); }
  Spanwright2 plug{iplug::InstanceInfo{}};
};

}  // namespace testing_support
