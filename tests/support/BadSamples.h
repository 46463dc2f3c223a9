// The input both deliverables' host tests feed to check samples that are not finite floats: wide stereo noise
// with the bad value at a few single frames and in a short run on both channels (frames 2000 to 2009, the last
// bad one). Test thread only.
#pragma once

#include <random>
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

}  // namespace testsupport
