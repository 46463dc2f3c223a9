// The host-free processing core: parameter mirrors, coefficients, look-ahead delay line, level history,
// limiter envelopes and the meter values, with the reset, activation, parameter and block operations.
// Threads: ProcessBlock runs on the audio thread. ParamChanged runs on the audio thread (host automation) or the
// main thread (editor, state recall); what it writes are Shared<> words read per sample. Reset/Activate run
// while no block is processed. The meter values are written by the block and read by the editor's timer.
#pragma once

#include "SharedValue.h"

namespace spanwright {

class Spanwright2Core {
 public:
  static constexpr int kDelayCapacityFrames = 2000;    // longest look-ahead (176.4 kHz and above)
  static constexpr int kHistoryCapacityFrames = 4001;  // 2 x longest look-ahead + 1

  Spanwright2Core();

  // Everything that depends on the sample rate, then the state clearing. Returns the look-ahead in samples,
  // the latency to report.
  int Reset(double sampleRate);
  // Activation clears the state; deactivation changes nothing.
  void Activate(bool active);
  // A parameter's new plain value (already clamped by the framework); other indices are ignored.
  void ParamChanged(int paramIdx, double value);
  // One block of stereo audio; outputs may alias inputs.
  void ProcessBlock(double** inputs, double** outputs, int nFrames);

  // The state clearing shared by Reset and Activate.
  void ClearState();
  // The part of it that shapes the audio: delay line, level history, running means, envelopes, limiter gain
  // and low-pass states. The meter values and the output-level smoothing behind them are left alone.
  void ClearSignalState();

  // Look-ahead length for a sample rate: 500, 1000 or 2000 samples (NaN gives 500).
  static int LatencyForSampleRate(float sampleRate);

  struct Frame {
    float first, second;
  };

  // Processing state, in declaration order. Shared<> members cross threads; the rest belong to the
  // audio thread between resets.
  float mWidthPercent;
  Shared<float> mGainTrim;
  Shared<float> mFrequency;
  Shared<float> mBypass;
  Shared<bool> mBassMonoDisabled;
  Frame mDelayLine[kDelayCapacityFrames];       // (left, right)
  Frame mLevelHistory[kHistoryCapacityFrames];  // (mid level, side level)
  int mDelayPos;
  int mLatencySamples;
  int mHistoryPos;
  int mHistoryLength;
  float mHistoryScale;
  Shared<float> mSampleRate;
  Shared<float> mRateScale;
  Shared<float> mWidth;
  float mFastEnvelope;
  float mSlowEnvelope;
  float mLimiterGain;
  Shared<bool> mLimiterDisabled;
  float mSideMean;
  float mMidMean;
  float mOutMidLevel;
  float mOutSideLevel;
  Shared<float> mCorrelationMeter;
  Shared<float> mFastCoeff;
  Shared<float> mReleaseCoeff;
  Shared<float> mAttackCoeff;
  Shared<float> mSpeed;
  Shared<float> mLowpassA;
  Shared<float> mLowpassB;
  float mLowpassStateL;
  float mLowpassStateR;
  Shared<float> mSideGain;
  Shared<float> mMidGain;
  Shared<float> mTrimGain;
  Shared<float> mBlockMinGain;
  float mCorrelation;
  Shared<bool> mMetersFresh;
  Shared<bool> mEditorReady;

 private:
  void UpdateReleaseCoeff();
  void UpdateLowpass();
  void UpdateWidthGains();
  void UpdateTrimGain();
};

}  // namespace spanwright
