// The parameter set as one table of data, the parameter indices and the editor's control tags.
// Constants only; the framework's IParam objects hold the live values.
#pragma once

namespace spanwright {

enum EParams {
  kWidth = 0,
  kCorrelationLimiter = 1,
  kBypass = 2,
  kSpeed = 3,
  kFrequency = 4,
  kBassMono = 5,
  kGainTrim = 6,
  kNumParams = 7
};

enum ECtrlTags { kCtrlTagWidthMeter = 0, kCtrlTagCorrelationMeter = 2 };

enum class ParamKind { kContinuous, kList };
enum class ParamShape { kLinear, kExp };

// One row per parameter. Defaults are not here: they come from the processing state's starting values so that
// the two can never disagree.
struct ParamSpec {
  EParams index;
  ParamKind kind;
  const char* name;
  double minValue, maxValue, step;  // continuous parameters only
  const char* label;
  ParamShape shape;
  const char* itemOff;  // list parameters: text of value 0
  const char* itemOn;   //                  text of value 1
};

// In set-up order. Note the two feature switches: value 1 ("WidthLimit", "BassMono") switches the feature off.
constexpr ParamSpec kParamTable[kNumParams] = {
    {kCorrelationLimiter, ParamKind::kList, "Correlation Limiter", 0, 1, 1, "", ParamShape::kLinear, "Off", "WidthLimit"},
    {kBypass, ParamKind::kList, "Bypass", 0, 1, 1, "", ParamShape::kLinear, "On", "Bypassed"},
    {kBassMono, ParamKind::kList, "BassMono", 0, 1, 1, "", ParamShape::kLinear, "Off", "BassMono"},
    {kWidth, ParamKind::kContinuous, "Width", 0, 200, 1, "%", ParamShape::kLinear, nullptr, nullptr},
    {kSpeed, ParamKind::kContinuous, "Speed", 0, 1, 0.01, "", ParamShape::kLinear, nullptr, nullptr},
    {kFrequency, ParamKind::kContinuous, "Frequency", 30, 300, 1, "Hz", ParamShape::kExp, nullptr, nullptr},
    {kGainTrim, ParamKind::kContinuous, "GainTrim", -5, 5, 0.1, "dB", ParamShape::kLinear, nullptr, nullptr},
};

}  // namespace spanwright
