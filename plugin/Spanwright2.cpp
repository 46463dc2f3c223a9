// Spanwright2: construction, parameter set-up and the framework hooks. Threads as in Spanwright2.h.
#include "Spanwright2.h"

using namespace spanwright;

namespace {

iplug::Config MakeConfig() {
#if defined(SPANWRIGHT_API_AAX)
  const char* bundleId = "";
#else
  const char* bundleId = Identity::kVst3BundleId;
#endif
  return iplug::Config(kNumParams, 1, Identity::kChannelIO, Identity::kPluginName, Identity::kProductName,
                       Identity::kMakerName, static_cast<int>(Identity::kVendorVersion),
                       static_cast<int>(Identity::kUniqueId), static_cast<int>(Identity::kMakerCode),
                       0,      // latency: reported once processing is set up
                       false,  // MIDI in
                       false,  // MIDI out
                       false,  // MPE
                       false,  // state chunks: the framework saves the parameter values
                       0,      // effect
                       true,   // has an editor
                       Identity::kEditorWidth, Identity::kEditorHeight, Identity::kEditorMinWidth,
                       Identity::kEditorMaxWidth, Identity::kEditorMinHeight, Identity::kEditorMaxHeight,
                       false,  // the host may not resize the editor
                       bundleId);
}

}  // namespace

Spanwright2::Spanwright2(const iplug::InstanceInfo& info) : Spanwright2Base(info, MakeConfig()) {
  SetUpParameters();
  MakeDefaultPreset("Default", 1);
}

void Spanwright2::SetUpParameters() {
  // Defaults come from the processing state's starting values; list defaults as whole numbers.
  const double defaults[kNumParams] = {
      mCore.mWidthPercent,
      static_cast<double>(static_cast<int>(mCore.mLimiterDisabled.load())),
      static_cast<double>(static_cast<int>(mCore.mBypass.load())),
      mCore.mSpeed.load(),
      mCore.mFrequency.load(),
      static_cast<double>(static_cast<int>(mCore.mBassMonoDisabled.load())),
      mCore.mGainTrim.load(),
  };
  for (const ParamSpec& spec : kParamTable) {
    iplug::IParam* param = GetParam(spec.index);
    const double defaultValue = defaults[spec.index];
    if (spec.kind == ParamKind::kList) {
      param->InitEnum(spec.name, static_cast<int>(defaultValue), 2, spec.label, 0, "", spec.itemOff, spec.itemOn);
    } else if (spec.shape == ParamShape::kExp) {
      param->InitDouble(spec.name, defaultValue, spec.minValue, spec.maxValue, spec.step, spec.label, 0, "",
                        iplug::IParam::ShapeExp(), iplug::IParam::kUnitCustom, nullptr);
    } else {
      param->InitDouble(spec.name, defaultValue, spec.minValue, spec.maxValue, spec.step, spec.label, 0, "",
                        iplug::IParam::ShapeLinear(), iplug::IParam::kUnitCustom, nullptr);
    }
  }
}

void Spanwright2::OnParamChange(int paramIdx) {
  const iplug::IParam* param = GetParam(paramIdx);
  if (!param) return;
  mCore.ParamChanged(paramIdx, param->Value());
}

void Spanwright2::OnParamChangeUI(int paramIdx, iplug::EParamSource source) {
  (void)paramIdx;
  (void)source;
}

void Spanwright2::OnIdle() {}

void Spanwright2::ProcessBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames) {
  mCore.ProcessBlock(inputs, outputs, nFrames);
}

void Spanwright2::OnReset() {
  const int latency = mCore.Reset(GetSampleRate());
  if (latency != GetLatency()) SetLatency(latency);
}

void Spanwright2::OnActivate(bool active) {
  if (!active) return;
  if (mCore.mLatencySamples != GetLatency()) SetLatency(mCore.mLatencySamples);
  mCore.Activate(true);
}
