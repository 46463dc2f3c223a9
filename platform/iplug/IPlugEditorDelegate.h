// The editor-facing side of a plug-in: owns the parameter objects and declares the change hooks that the
// framework calls. Hooks run on whichever thread the host or editor event arrives on (see each wrapper).
#pragma once

#include <memory>
#include <vector>

#include "IPlugConstants.h"
#include "IPlugParameter.h"

namespace iplug {

class IEditorDelegate {
 public:
  explicit IEditorDelegate(int nParams);
  virtual ~IEditorDelegate() = default;
  IEditorDelegate(const IEditorDelegate&) = delete;
  IEditorDelegate& operator=(const IEditorDelegate&) = delete;

  int NParams() const { return static_cast<int>(mParams.size()); }
  IParam* GetParam(int paramIdx) const {
    return (paramIdx >= 0 && paramIdx < NParams()) ? mParams[paramIdx].get() : nullptr;
  }

  // A parameter's value has changed. The framework calls the three-argument form; plug-ins usually
  // override the one-argument form, which it forwards to.
  virtual void OnParamChange(int paramIdx, EParamSource source, int sampleOffset = -1);
  virtual void OnParamChange(int paramIdx) { (void)paramIdx; }
  // The change, for the editor side (main thread).
  virtual void OnParamChangeUI(int paramIdx, EParamSource source = kUnknown) { (void)paramIdx; (void)source; }
  // Every parameter at once (initialise, state and preset recall): OnParamChange then OnParamChangeUI per index.
  virtual void OnParamReset(EParamSource source);

  // Editor opened / about to close (main thread). Opening sends every value to its controls, in index order.
  virtual void OnUIOpen();
  virtual void OnUIClose() {}

  // Delegate -> editor: a parameter's value for the controls bound to it; the editor side then hears of it
  // through OnParamChangeUI (source kDelegate).
  virtual void SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) {
    (void)value; (void)normalized;
    OnParamChangeUI(paramIdx, kDelegate);
  }
  // Editor -> delegate: a user gesture on a parameter (begin, values, end).
  virtual void BeginInformHostOfParamChangeFromUI(int paramIdx) { (void)paramIdx; }
  virtual void SendParameterValueFromUI(int paramIdx, double normalizedValue) { (void)paramIdx; (void)normalizedValue; }
  virtual void EndInformHostOfParamChangeFromUI(int paramIdx) { (void)paramIdx; }

 private:
  std::vector<std::unique_ptr<IParam>> mParams;
};

}  // namespace iplug
