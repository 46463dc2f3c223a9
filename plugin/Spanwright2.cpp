// Spanwright2: construction, parameter set-up, the framework hooks, the editor's graphics factory and layout.
// Threads as in Spanwright2.h.
#include "Spanwright2.h"

#include "IControls.h"
#include "IGraphics.h"
#include "IGraphicsFactory.h"
#include "IKnobControl.h"
#include "ISliderControl.h"

#if defined(SPANWRIGHT_API_AAX)
#include <vector>

#include "AAX_Library.h"
#include "AAX_Resources.h"
#include "IPlugPaths.h"
#endif

// The deliverables show the editor in an X11 window inside the host's; the headless build draws offscreen.
#if defined(SPANWRIGHT_API_VST3) || defined(SPANWRIGHT_API_AAX)
#include "IGraphicsLinux.h"
using EditorContext = iplug::igraphics::IGraphicsLinux;
#else
#include "IGraphicsHeadless.h"
using EditorContext = iplug::igraphics::IGraphicsHeadless;
#endif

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
  SetMaxLatency(Spanwright2Core::kDelayCapacityFrames);
  SetUpParameters();
  mMakeGraphicsFunc = EditorGraphicsFactory{*this};
  mLayoutFunc = EditorLayout{this};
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
  (void)source;
  iplug::igraphics::IGraphics* ui = GetUI();
  if (!ui || !mCore.mEditorReady) return;
  // A knob whose feature is switched off is greyed and takes no input; switching it on restores it.
  switch (paramIdx) {
    case kBassMono: ui->DisableControl(kFrequency, mCore.mBassMonoDisabled); break;
    case kCorrelationLimiter: ui->DisableControl(kSpeed, mCore.mLimiterDisabled); break;
    default: break;
  }
}

void Spanwright2::OnIdle() {
  if (!mCore.mMetersFresh) return;
  // Without an editor the values wait: the first tick after it opens shows the latest block.
  iplug::igraphics::IGraphics* ui = GetUI();
  if (!ui) return;
  // The width that the limiter left in the last block, 0.5 being the unchanged image.
  const float bypass = mCore.mBypass;
  const float widthMeter = bypass != 0.f ? 0.5f : (mCore.mBlockMinGain * mCore.mWidth) * 0.5f;
  if (iplug::igraphics::IControl* meter = ui->GetControlWithTag(kCtrlTagWidthMeter))
    meter->SetValueFromDelegate(static_cast<double>(widthMeter), 0);
  if (iplug::igraphics::IControl* meter = ui->GetControlWithTag(kCtrlTagCorrelationMeter))
    meter->SetValueFromDelegate(static_cast<double>(mCore.mCorrelationMeter.load()), 0);
  mCore.mMetersFresh = false;
}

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

// The delay line and the analysis still hold audio from before the host's bypass; the framework refills them
// from the last latency's worth of input right after this. The meters keep their values: they were held
// through the bypass and go on from there.
void Spanwright2::OnHostBypassEnd() { mCore.ClearSignalState(); }

// ---------------------------------------------------------------------------------------------------------
// Editor

#if defined(SPANWRIGHT_API_AAX)
namespace {

// The toolkit looks embedded resources up in its own registry under the module handle: make this library's
// table known there, once per load.
void RegisterModuleResources() {
  static const bool registered = [] {
    std::vector<iplug::EmbeddedResource> table;
    for (int i = 0; i < AAX::kNumModuleResources; ++i) {
      const AAX::ResourceEntry& entry = AAX::kModuleResources[i];
      if (entry.type && entry.name && entry.data) table.push_back({entry.type, entry.name, entry.data, entry.size});
    }
    iplug::RegisterEmbeddedResources(AAX::ModuleHandle(), table.data(), static_cast<int>(table.size()));
    return true;
  }();
  (void)registered;
}

}  // namespace
#endif

namespace iplug {
namespace igraphics {

IGraphics* MakeGraphics(IGEditorDelegate& dlg, int width, int height, int fps, float scale) {
  auto* graphics = new EditorContext(dlg, width, height, fps, scale);
#if defined(SPANWRIGHT_API_AAX)
  // The images and the font are compiled into this library; the module handle finds its table.
  RegisterModuleResources();
  graphics->SetWinModuleHandle(AAX::ModuleHandle());
#else
  graphics->SetBundleID(Identity::kVst3BundleId);
  graphics->SetSharedResourcesSubPath(Identity::kPluginName);
#endif
  return graphics;
}

}  // namespace igraphics
}  // namespace iplug

iplug::igraphics::IGraphics* EditorGraphicsFactory::operator()() const {
  return iplug::igraphics::MakeGraphics(mDelegate, Identity::kEditorWidth, Identity::kEditorHeight,
                                        Identity::kEditorFps, 1.f);
}

void EditorLayout::operator()(iplug::igraphics::IGraphics* pGraphics) const {
  using namespace iplug::igraphics;
  IGraphics& g = *pGraphics;

  g.AttachBackground("Background.png");
  g.LoadFont("Poppins-Medium", "Poppins-Medium.ttf");
  // Dragging the corner scales the whole panel; the layout never runs again.
  g.AttachCornerResizer(EUIResizerMode::Scale, false, COLOR_WHITE, COLOR_WHITE, COLOR_WHITE, 17.f);

  const IBitmap correlationStrip = g.LoadBitmap("corrMeter.png", 101, false, 0);
  g.AttachControl(new IBitmapControl(35.5f, 200.f, correlationStrip, iplug::kNoParameter, EBlend::Default),
                  kCtrlTagCorrelationMeter, "");
  const IBitmap widthStrip = g.LoadBitmap("widthMeter.png", 81, false, 0);
  g.AttachControl(new IBitmapControl(31.f, 47.f, widthStrip, iplug::kNoParameter, EBlend::Default),
                  kCtrlTagWidthMeter, "");

  // Every value text: red, centred over its control, hanging from the top of its strip.
  const IText valueText(17.f, COLOR_RED, "Poppins-Medium", EAlign::Center, EVAlign::Top, 0.f,
                        DEFAULT_TEXTENTRY_BGCOLOR, DEFAULT_TEXTENTRY_FGCOLOR);

  const IBitmap handle = g.LoadBitmap("widthKnob.png", 1, false, 0);
  const IBitmap track = g.LoadBitmap("widthKnobBkg.png", 1, false, 0);
  // The pointer reaches half a unit past the 242-unit track picture.
  g.AttachControl(
      new ISliderControl(326.5f, 57.5f, 242.5f, handle, track, kWidth, EDirection::Horizontal, 1.0, valueText),
      iplug::kNoTag, "");

  const IBitmap knob = g.LoadBitmap("Knob.png", 101, false, 0);
  const auto knobAt = [](const IBitmap& bitmap, float left) {
    return IRECT(left, 147.5f, left + static_cast<float>(bitmap.FW()), 147.5f + static_cast<float>(bitmap.FH()));
  };
  g.AttachControl(new IKnobControl(knobAt(knob, 315.f), knob, kSpeed, valueText), iplug::kNoTag, "");
  g.AttachControl(new IKnobControl(knobAt(knob, 418.f), knob, kFrequency, valueText), iplug::kNoTag, "");
  const IBitmap trimKnob = g.LoadBitmap("trimKnob.png", 101, false, 0);
  g.AttachControl(new IKnobControl(knobAt(trimKnob, 521.f), trimKnob, kGainTrim, valueText), iplug::kNoTag, "");

  const IBitmap button = g.LoadBitmap("limiterBtn.png", 2, false, 0);
  g.AttachControl(new IBSwitchControl(332.f, 216.f, button, kCorrelationLimiter), iplug::kNoTag, "");
  g.AttachControl(new IBSwitchControl(436.f, 216.f, button, kBassMono), iplug::kNoTag, "");
  g.AttachControl(new IBSwitchControl(540.f, 216.f, button, kBypass), iplug::kNoTag, "");

  g.SetScaleConstraints(0.67f, 1.5f);
  g.EnableMouseOver(true);
  mPlug->Core().mEditorReady = true;
}
