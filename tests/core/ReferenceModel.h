// A slow, obviously-correct model of the width processing, written step by step from the processing rules with
// plain floats and no sharing between threads. The plug-in's block is checked against it on long signals.
#pragma once

#include <cmath>
#include <vector>

namespace reference {

// Plain parameter values as the model reads them; Reset copies them into params and derives every
// gain and coefficient from them.
struct Params {
  float widthPercent = 100.0f;
  bool limiterDisabled = false;
  float bypass = 0.0f;
  float speed = 0.5f;
  float frequencyHz = 90.0f;
  bool bassMonoDisabled = false;
  float trimDb = 0.0f;
};

class WidthModel {
 public:
  // Sizes the look-ahead by rate: 500 frames below 88200 Hz, 1000 below 176400 Hz, 2000 from there
  // up; the level window is 2·latency+1 (1001 frames at 48 kHz, historyScale 1/1002). A NaN rate
  // fails both comparisons and gets 500.
  void Reset(double sampleRate, const Params& p) {
    const float sr = static_cast<float>(sampleRate);
    latency = sr >= 176400.0f ? 2000 : (sr >= 88200.0f ? 1000 : 500);
    historyLength = 2 * latency + 1;
    historyScale = 1.0f / static_cast<float>(historyLength + 1);
    // Both buffers interleave two values per frame (left and right, or mid and side levels), hence
    // twice the frame count.
    delay.assign(latency * 2, 0.0f);
    history.assign(historyLength * 2, 0.0f);
    delayPos = historyPos = 0;
    fastEnv = slowEnv = 0.0f;
    gain = 1.0f;
    lpL = lpR = 0.0f;
    sideMean = midMean = 1e-8f;
    outMid = outSide = 0.0f;
    // A 44100 Hz rate gives rateScale 1; at 48 kHz it is 0.91875 and fastCoeff becomes
    // 0.000459375.
    rateScale = 44100.0f / sr;
    fastCoeff = 0.0005f * rateScale;
    // Speed 0.5 gives release 0.0001·rateScale, and each 0.5 of speed doubles or halves it (speed
    // 1 gives 0.0002 at 44.1 kHz); attack is four times release.
    releaseCoeff = exp2f(2.0f * (p.speed - 0.5f)) * (rateScale * 0.0001f);
    attackCoeff = 4.0f * releaseCoeff;
    // One-pole low-pass with lpB = exp(-2π·f/sr), about 0.98726 for 90 Hz at 44.1 kHz; lpA = 1 -
    // lpB gives it unity gain at DC.
    lpB = static_cast<float>(std::exp(static_cast<double>(p.frequencyHz) * -6.283185307179586 / static_cast<double>(sr)));
    lpA = 1.0f - lpB;
    // Width 100 % leaves both gains at 1; 0 % gives side 0 and mid 1.1885; 200 % gives side about
    // 1.679 and mid about 0.841.
    const float width = static_cast<float>(p.widthPercent / 100.0);
    sideGain = powf(width, 0.74745f);
    midGain = powf(1.1885f, 1.0f - width);
    trimGain = exp10f(p.trimDb / 20.0f);
    params = p;
  }

  // One stereo frame in, one out; returns the limiter gain after the sample.
  void Step(double inL, double inR, double& outL, double& outR) {
    float xL = static_cast<float>(inL), xR = static_cast<float>(inR);
    // A sample that is not a finite float once converted, or larger than 1e7 (+140 dBFS), counts as silence.
    if (!(std::fabs(xL) <= 1e7f)) xL = 0.0f;
    if (!(std::fabs(xR) <= 1e7f)) xR = 0.0f;
    float yL = xL, yR = xR;
    // Bypass skips only the filter and width stage; the frame still goes through the delay, so
    // bypassed audio comes out one latency later.
    if (params.bypass == 0.0f) {
      // A frame below 1e-6 on both channels zeroes the low-pass state at once instead of letting
      // it decay.
      if (std::fabs(xL) < 1e-6f && std::fabs(xR) < 1e-6f) {
        lpL = 0.0f;
        lpR = 0.0f;
      } else {
        const float tL = lpA * xL;
        const float fL = lpB * lpL;
        lpL = tL + fL;
        const float tR = lpA * xR;
        const float fR = lpB * lpR;
        lpR = tR + fR;
        // Taking half the low-passed L-R difference off each channel cancels the side of the low
        // band, leaving it mono.
        if (!params.bassMonoDisabled) {
          const float diffHalf = (lpL - lpR) * 0.5f;
          xL = xL - diffHalf;
          xR = xR + diffHalf;
        }
      }
      const float m = (xL + xR) * midGain;
      const float s = (xL - xR) * sideGain;
      yL = (m + s) * 0.5f;
      yR = (m - s) * 0.5f;
    }
    // The slot is read before it is overwritten, so the output is the frame stored latency steps
    // ago, while the levels below use the undelayed yL and yR; the limiter therefore sees the
    // signal ahead of what it scales.
    const float dL = delay[2 * delayPos], dR = delay[2 * delayPos + 1];
    delay[2 * delayPos] = yL;
    delay[2 * delayPos + 1] = yR;
    delayPos = (delayPos + 1 >= latency) ? 0 : delayPos + 1;

    // The 1e-7 floor keeps the log finite on silence.
    const float midLevel = 0.868589f * logf(std::fabs(yL + yR) + 1e-7f);
    const float sideLevel = 0.868589f * logf(std::fabs(yL - yR) + 1e-7f);
    // Running mean over the window: the new level is added and the one written historyLength
    // frames ago dropped, each scaled by historyScale.
    const float oldMid = history[2 * historyPos], oldSide = history[2 * historyPos + 1];
    history[2 * historyPos] = midLevel;
    history[2 * historyPos + 1] = sideLevel;
    historyPos = (historyPos + 1 >= historyLength) ? 0 : historyPos + 1;
    const float sideDelta = sideLevel - oldSide;
    sideMean = sideMean + sideDelta * historyScale;
    const float midDelta = midLevel - oldMid;
    midMean = midMean + midDelta * historyScale;

    // The target is negative only when the side mean exceeds the mid mean; otherwise it is 0,
    // which leads to gain 1.
    const float target = midMean < sideMean ? midMean - sideMean : 0.0f;
    // fastEnv moves halfway to a lower or equal target at once and rises at fastCoeff; slowEnv
    // follows the lower of target and fastEnv, falling at attackCoeff and rising at releaseCoeff.
    const float fastFactor = fastEnv >= target ? 0.5f : fastCoeff;
    fastEnv = fastEnv + (target - fastEnv) * fastFactor;
    const float fastMin = target < fastEnv ? target : fastEnv;
    const float slowFactor = slowEnv >= fastMin ? attackCoeff : releaseCoeff;
    slowEnv = slowEnv + (fastMin - slowEnv) * slowFactor;
    // The factor 1.1512926 undoes the 0.868589 log scaling (their product is 1), so an envelope of
    // 0 gives gain 1.
    gain = expf((fastMin < slowEnv ? fastMin : slowEnv) * 1.1512926f);

    float oL = dL, oR = dR;
    if (params.bypass == 0.0f) {
      // Above 0.1 side is scaled by gain^0.67 and mid by gain^-0.33; at 0.1 those are about 0.2138
      // and 2.138, which the constant branch below reproduces, so the two branches meet.
      if (!params.limiterDisabled && gain < 1.0f) {
        float mid = dL + dR, side = dL - dR;
        if (gain > 0.1f) {
          side = side * powf(gain, 0.67f);
          mid = mid * powf(gain, -0.33f);
        } else {
          side = side * (gain * 2.1379621f);
          mid = mid * 2.1379621f;
        }
        oL = (mid + side) * 0.5f;
        oR = (mid - side) * 0.5f;
      } else {
        gain = 1.0f;
      }
      oL = oL * trimGain;
      oR = oR * trimGain;
      if (blockMin > gain) blockMin = gain;
    }
    outL = oL;
    outR = oR;
    // The output levels are smoothed in bypass too, and CorrelationMeter reads them.
    outMid = outMid + (0.868589f * logf(std::fabs(oL + oR) + 1e-7f) - outMid) * fastCoeff;
    outSide = outSide + (0.868589f * logf(std::fabs(oL - oR) + 1e-7f) - outSide) * fastCoeff;
  }

  // Maps the output levels to 0..1: 1 when the side is silent, 0.5 for equal mid and side
  // amplitudes, 0 when the mid is silent.
  float CorrelationMeter() const {
    const float midAmp = expf(outMid * 1.1512926f), sideAmp = expf(outSide * 1.1512926f);
    const float corr = midAmp >= sideAmp ? 1.0f - sideAmp / midAmp : midAmp / sideAmp - 1.0f;
    return (corr + 1.0f) * 0.5f;
  }

  Params params;
  int latency = 500, historyLength = 1001;
  float historyScale = 0.0f;
  std::vector<float> delay, history;
  int delayPos = 0, historyPos = 0;
  float fastEnv = 0, slowEnv = 0, gain = 1, lpL = 0, lpR = 0, sideMean = 0, midMean = 0, outMid = 0, outSide = 0;
  float rateScale = 1, fastCoeff = 0, releaseCoeff = 0, attackCoeff = 0, lpA = 0, lpB = 0;
  float sideGain = 1, midGain = 1, trimGain = 1;
  float blockMin = 1.0f;
};

}  // namespace reference
