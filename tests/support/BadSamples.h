// The inputs both deliverables' host tests feed to check bad samples, and the check of what follows them.
// NoiseWithBadSamples: wide stereo noise with the bad value at a few single frames and in a short run on both
// channels (frames 2000 to 2009, the last bad one). The upsets: wide noise as a mix brings it, with one absurd
// frame or an upstream filter blowing up at 1 s, fed beside the same noise without it, and the check that the
// two outputs come together again. Test thread only.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace testsupport {

template <class T>
void NoiseWithBadSamples(std::vector<T>& l, std::vector<T>& r, T bad) {
  std::mt19937 rng(77);
  std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
  for (size_t i = 0; i < l.size(); ++i) {
    const float a = dist(rng), common = 0.1f * dist(rng);
    l[i] = a + common;
    r[i] = -a + common;
  }
  l[700] = bad;
  r[1500] = bad;
  for (int i = 2000; i < 2010; ++i) l[i] = r[i] = bad;
}

// --- Upsets followed by good audio ------------------------------------------------------------------------

// One absurd frame, or an upstream filter blowing up; either with the plug-in's own Bypass on from 0.5 s to 2 s,
// across the upset at 1 s. The width is 200 % and the limiter on throughout, as a wide mix is limited.
struct Upset {
  const char* what;
  bool blowUp;
  bool duringOwnBypass;
};

inline const Upset kUpsets[] = {
    {"one absurd frame", false, false},
    {"an upstream filter blowing up", true, false},
    {"one absurd frame while the own Bypass is on", false, true},
    {"an upstream filter blowing up while the own Bypass is on", true, true},
};

constexpr double kUpsetSeconds = 1.0;
constexpr double kOwnBypassOnSeconds = 0.5;
constexpr double kOwnBypassOffSeconds = 2.0;
constexpr double kUpsetRunSeconds = 9.0;
// From a blow-up's last frame to the check of the rest: the limiter clamps hard on what the filter put out
// before it went beyond every bound, and its release (a time constant of 0.23 s at the nominal speed) takes
// about 3.5 s to come back from there to within the rounding of the level averages.
constexpr double kRecoverySeconds = 4.0;
// After that, what may stay of the blow-up: its own rounding in the level averages, which are never summed
// afresh; the same order as any other passage leaves. A limiter left off or shifted shows by orders more.
constexpr double kLeftOverAmplitude = 1e-4;

// The input frames of a run of `seconds` at `rate`, a whole number of blocks.
inline int UpsetFrames(double rate, int blockFrames) {
  const int frames = static_cast<int>(kUpsetRunSeconds * rate);
  return frames - frames % blockFrames;
}

// Wide noise as a mix brings it: the right channel 0.2 times the left plus 0.8 times noise of its own.
template <class T>
void WideNoise(std::vector<T>& l, std::vector<T>& r, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
  for (size_t i = 0; i < l.size(); ++i) {
    const float left = dist(rng);
    l[i] = left;
    r[i] = 0.2f * left + 0.8f * dist(rng);
  }
}

// The upset written over the noise from frame `first` on: the absurd frame (`absurd` left, `-absurd` right), or
// a value growing by 1.02 per sample with alternating sign, the right channel opposite, until it is infinite
// as a float (that frame included). Returns the upset's last frame.
template <class T>
int WriteUpset(const Upset& upset, T absurd, std::vector<T>& l, std::vector<T>& r, int first) {
  if (!upset.blowUp) {
    l[first] = absurd;
    r[first] = -absurd;
    return first;
  }
  float value = 0.5f;
  int i = first;
  for (;; ++i) {
    l[i] = static_cast<T>((i - first) % 2 ? -value : value);
    r[i] = -l[i];
    if (std::isinf(value)) return i;
    value *= 1.02f;
  }
}

// The outputs with the upset against those of the same input without it (0 in its frames): never a sample that
// is not finite; after an absurd frame the same bits throughout; after a blow-up, whose first frames are ordinary
// loud audio for the plug-in, no more than the left-over amplitude apart once it has recovered.
template <class T>
void ExpectRecovered(const Upset& upset, double rate, int lastUpset, const std::vector<T>& upsetL,
                     const std::vector<T>& upsetR, const std::vector<T>& cleanL, const std::vector<T>& cleanR,
                     const std::string& what) {
  const int frames = static_cast<int>(upsetL.size());
  for (int i = 0; i < frames; ++i)
    ASSERT_TRUE(std::isfinite(upsetL[i]) && std::isfinite(upsetR[i]))
        << what << ": frame " << i << " gives " << upsetL[i] << "/" << upsetR[i];
  const int from = upset.blowUp ? lastUpset + static_cast<int>(kRecoverySeconds * rate) : 0;
  ASSERT_LT(from, frames) << what;
  double apart = 0.0;
  for (int i = from; i < frames; ++i) {
    const double d = std::max(std::fabs(double(upsetL[i]) - double(cleanL[i])), std::fabs(double(upsetR[i]) - double(cleanR[i])));
    apart = std::max(apart, d);
    if (upset.blowUp) {
      ASSERT_LE(d, kLeftOverAmplitude) << what << ": frame " << i << ", " << (i - lastUpset) / rate
                                       << " s after the blow-up, gives " << upsetL[i] << "/" << upsetR[i]
                                       << ", without it " << cleanL[i] << "/" << cleanR[i];
    } else {
      ASSERT_TRUE(upsetL[i] == cleanL[i] && upsetR[i] == cleanR[i] && std::signbit(upsetL[i]) == std::signbit(cleanL[i]) &&
                  std::signbit(upsetR[i]) == std::signbit(cleanR[i]))
          << what << ": frame " << i << " (" << (i - lastUpset) / rate << " s after the absurd frame) gives "
          << upsetL[i] << "/" << upsetR[i] << ", with 0 there " << cleanL[i] << "/" << cleanR[i];
    }
  }
  ::testing::Test::RecordProperty("left_over_" + what, std::to_string(apart));
}

}  // namespace testsupport
