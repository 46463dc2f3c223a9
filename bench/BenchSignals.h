// Test signals for the processing benchmarks: 2^16 stereo frames of noise, of wide stereo that moves the
// limiter through both of its regimes, or of silence. Built once per benchmark, before timing.
#pragma once

#include <random>
#include <vector>

namespace bench {

enum Signal { kNoise, kWide, kSilence };

constexpr int kSignalFrames = 1 << 16;

struct SignalData {
  std::vector<double> left, right;
};

inline SignalData MakeSignal(Signal signal) {
  SignalData s{std::vector<double>(kSignalFrames), std::vector<double>(kSignalFrames)};
  std::mt19937 rng(1234);
  std::uniform_real_distribution<double> dist(-0.5, 0.5);
  for (int i = 0; i < kSignalFrames; ++i) {
    const double a = dist(rng), b = dist(rng);
    switch (signal) {
      case kNoise:
        s.left[i] = a;
        s.right[i] = b;
        break;
      case kWide: {
        // Alternating passages: mildly wide (upper limiter regime) and almost pure side (lower regime).
        const double common = ((i / 8192) % 2 == 0) ? 0.3 * b : 0.002 * b;
        s.left[i] = a + common;
        s.right[i] = -a + common;
        break;
      }
      case kSilence:
        break;
    }
  }
  return s;
}

}  // namespace bench
