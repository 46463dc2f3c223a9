// The editor's lifecycle and parameter traffic to controls. Main thread only.
#include "IGEditorDelegate.h"

#include "IGraphics.h"
#include "IPlugParameter.h"

namespace iplug {
namespace igraphics {

IGEditorDelegate::IGEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

IGEditorDelegate::~IGEditorDelegate() {
  // A context still held when the plug-in goes is deleted with it.
  delete mGraphics;
  mGraphics = nullptr;
}

IGraphics* IGEditorDelegate::CreateGraphics() { return mMakeGraphicsFunc ? mMakeGraphicsFunc() : nullptr; }

void IGEditorDelegate::LayoutUI(IGraphics* pGraphics) {
  if (mLayoutFunc && pGraphics) mLayoutFunc(pGraphics);
}

void* IGEditorDelegate::OpenWindow(void* pParent) {
  if (!mGraphics) {
    mGraphics = CreateGraphics();
    if (mGraphics && mLastWidth != 0 && mLastHeight != 0 && mLastScale != 0.f)
      mGraphics->Resize(mLastWidth, mLastHeight, mLastScale, false);
  }
  if (!mGraphics) return nullptr;
  if (mGraphics->WindowIsOpen()) return nullptr;
  void* view = mGraphics->OpenWindow(pParent);
  if (!view) {
    // No window could be made: nothing was laid out or opened, so nothing is remembered either.
    delete mGraphics;
    mGraphics = nullptr;
  }
  return view;
}

void IGEditorDelegate::CloseWindow() {
  if (mClosing || !mGraphics) return;
  mClosing = true;
  OnUIClose();
  mLastWidth = mGraphics->Width();
  mLastHeight = mGraphics->Height();
  mLastScale = mGraphics->GetDrawScale();
  IGraphics* graphics = mGraphics;
  graphics->CloseWindow();
  mGraphics = nullptr;
  delete graphics;
  mClosing = false;
}

void IGEditorDelegate::SendParameterValueFromDelegate(int paramIdx, double value, bool normalized) {
  UpdateControlsFromParam(paramIdx, value, normalized);
  IEditorDelegate::SendParameterValueFromDelegate(paramIdx, value, normalized);
}

void IGEditorDelegate::UpdateControlsFromParam(int paramIdx, double value, bool normalized) {
  if (!mGraphics) return;
  if (!normalized) {
    if (const IParam* p = GetParam(paramIdx)) value = p->ToNormalized(value);
  }
  for (int i = 0; i < mGraphics->NControls(); ++i) {
    IControl* c = mGraphics->GetControl(i);
    const int valIdx = c->LinkedToParam(paramIdx);
    if (valIdx > kNoValIdx) c->SetValueFromDelegate(value, valIdx);
  }
}

}  // namespace igraphics
}  // namespace iplug
