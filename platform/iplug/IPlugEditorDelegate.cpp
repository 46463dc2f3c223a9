// Parameter ownership and the default fan-out of parameter hooks. Main thread unless a wrapper says otherwise.
#include "IPlugEditorDelegate.h"

namespace iplug {

IEditorDelegate::IEditorDelegate(int nParams) {
  for (int i = 0; i < nParams; ++i) mParams.emplace_back(new IParam);
}

void IEditorDelegate::OnParamChange(int paramIdx, EParamSource source, int sampleOffset) {
  (void)source;
  (void)sampleOffset;
  OnParamChange(paramIdx);
}

void IEditorDelegate::OnParamReset(EParamSource source) {
  for (int i = 0; i < NParams(); ++i) {
    OnParamChange(i, source);
    OnParamChangeUI(i, source);
  }
}

void IEditorDelegate::OnUIOpen() {
  for (int i = 0; i < NParams(); ++i) SendParameterValueFromDelegate(i, GetParam(i)->Value(), false);
}

}  // namespace iplug
