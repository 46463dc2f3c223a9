// The AAX editor object. Main thread.
#include "IPlugAAX_GUI.h"

#include "IPlugAAX.h"

namespace iplug {

AAX_IEffectGUI* AAX_CEffectGUI_IPLUG::CreateEffectGUI() {
  try {
    return new AAX_CEffectGUI_IPLUG;
  } catch (...) {
    return nullptr;
  }
}

void AAX_CEffectGUI_IPLUG::CreateViewContents() {
  // Only instances of this framework have an editor to show.
  mPlug = dynamic_cast<IPlugAAX*>(GetEffectParameters());
}

void AAX_CEffectGUI_IPLUG::CreateViewContainer() {
  // The editor window is opened inside the host's container once the framework's graphics layer exists;
  // until then the container is only remembered.
}

void AAX_CEffectGUI_IPLUG::DeleteViewContainer() {}

AAX_Result AAX_CEffectGUI_IPLUG::GetViewSize(int32_t* width, int32_t* height) const {
  if (!width || !height) return AAX_ERROR_NULL_ARGUMENT;
  if (!mPlug || !mPlug->HasUI()) return AAX_CEffectGUI::GetViewSize(width, height);
  *width = mPlug->GetEditorWidth();
  *height = mPlug->GetEditorHeight();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::TimerWakeup() { return AAX_SUCCESS; }

}  // namespace iplug
