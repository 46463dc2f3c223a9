// The Spanwright2 plug-in class: configuration, parameter set-up and the framework hooks over the host-free
// processing core, and the editor: its graphics factory, its layout, the meter hand-off and the greying of
// the knobs whose feature is switched off. The same source builds the VST3 and the AAX deliverable; the base
// class is chosen at build time. Threads: see Spanwright2Core.h for the processing members; OnIdle,
// OnParamChangeUI, the factory and the layout run on the main thread.
#pragma once

#include "Spanwright2Core.h"
#include "Spanwright2Identity.h"
#include "Spanwright2Params.h"

#if defined(SPANWRIGHT_API_VST3)
#include "IPlugVST3.h"
using Spanwright2Base = iplug::IPlugVST3;
#elif defined(SPANWRIGHT_API_AAX)
#include "IPlugAAX.h"
using Spanwright2Base = iplug::IPlugAAX;
#else
#include "IPlugHeadless.h"
using Spanwright2Base = iplug::IPlugHeadless;
#endif

class Spanwright2;

// Makes the editor's graphics context: 600 x 290 editor units, 60 frames a second, draw scale 1, with what the
// deliverable needs to find the editor's images and font. Refers to the plug-in; owns nothing.
struct EditorGraphicsFactory {
  iplug::igraphics::IGEditorDelegate& mDelegate;
  iplug::igraphics::IGraphics* operator()() const;
};

// Fills a new graphics context with the panel: background, font, corner resizer, the two meters, the Width
// slider, three knobs and three switches; then limits the draw scale, turns hovering on and marks the editor
// as ready for greying.
struct EditorLayout {
  Spanwright2* mPlug;
  void operator()(iplug::igraphics::IGraphics* pGraphics) const;
};

class Spanwright2 : public Spanwright2Base {
 public:
  explicit Spanwright2(const iplug::InstanceInfo& info);
  ~Spanwright2() override = default;

  using Spanwright2Base::OnParamChange;  // keep the framework's (index, source, offset) form visible
  void OnParamChange(int paramIdx) override;
  void OnParamChangeUI(int paramIdx, iplug::EParamSource source) override;
  void OnIdle() override;
  void ProcessBlock(iplug::sample** inputs, iplug::sample** outputs, int nFrames) override;
  void OnReset() override;
  void OnActivate(bool active) override;
  void OnHostBypassEnd() override;

  // The processing state, for the editor code and for tests.
  spanwright::Spanwright2Core& Core() { return mCore; }
  const spanwright::Spanwright2Core& Core() const { return mCore; }

 private:
  void SetUpParameters();

  spanwright::Spanwright2Core mCore;
};
