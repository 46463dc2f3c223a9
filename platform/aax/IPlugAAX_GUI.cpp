// The AAX editor object. Main thread. No exception leaves an entry the host calls.
#include "IPlugAAX_GUI.h"

#include "AAX_Library.h"
#include "IGraphics.h"
#include "IGraphicsLinux.h"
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

AAX_CEffectGUI_IPLUG::~AAX_CEffectGUI_IPLUG() { DeleteViewContainer(); }

void AAX_CEffectGUI_IPLUG::CreateViewContainer() {
  // One editor per instance: a container offered while the editor shows elsewhere stays empty.
  if (mEditorOpen || !mPlug || !mPlug->HasUI() || mPlug->GetUI()) return;
  try {
    mEditorOpen = mPlug->OpenWindow(GetViewContainer()) != nullptr;
  } catch (...) {
    mPlug->CloseWindow();
    mEditorOpen = false;
  }
}

void AAX_CEffectGUI_IPLUG::DeleteViewContainer() {
  if (!mEditorOpen) return;
  mEditorOpen = false;
  if (mPlug) mPlug->CloseWindow();
}

AAX_Result AAX_CEffectGUI_IPLUG::GetViewSize(int32_t* width, int32_t* height) const {
  if (!width || !height) return AAX_ERROR_NULL_ARGUMENT;
  if (!mPlug || !mPlug->HasUI()) return AAX_CEffectGUI::GetViewSize(width, height);
  // The open window's pixels, else the size the editor opens at.
  const igraphics::IGraphics* ui = mEditorOpen ? mPlug->GetUI() : nullptr;
  *width = ui ? ui->FrameWidth() : mPlug->GetEditorWidth();
  *height = ui ? ui->FrameHeight() : mPlug->GetEditorHeight();
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI_IPLUG::TimerWakeup() try {
  if (!mEditorOpen || !mPlug) return AAX_SUCCESS;
  igraphics::IGraphics* ui = mPlug->GetUI();
  if (auto* xui = dynamic_cast<igraphics::IGraphicsLinux*>(ui)) {
    xui->ProcessEvents();
    if (mEditorOpen && mPlug->GetUI() == xui) xui->OnFrameTimer();
  } else if (ui) {
    ui->DrawIfDirty();
  }
  return AAX_SUCCESS;
} catch (...) {
  return AAX::ResultOfCurrentException("TimerWakeup");
}

}  // namespace iplug
