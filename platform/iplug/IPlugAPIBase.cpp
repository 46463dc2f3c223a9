// Configuration copy, editor edit path and the framework timer routine. Main thread except where noted.
#include "IPlugAPIBase.h"

#include <algorithm>

namespace iplug {

IPlugAPIBase::IPlugAPIBase(const Config& config, EAPI plugAPI)
    : IPluginBase(config.nParams, config.nPresets), mParamUIPending(new std::atomic<bool>[config.nParams > 0 ? config.nParams : 1]) {
  mAPI = plugAPI;
  mPluginName = config.pluginName ? config.pluginName : "";
  mProductName = config.productName ? config.productName : "";
  mMfrName = config.mfrName ? config.mfrName : "";
  mBundleID = config.bundleID ? config.bundleID : "";
  mUniqueID = config.uniqueID;
  mMfrID = config.mfrID;
  mVersion = config.vendorVersion;
  mStateChunks = config.plugDoesChunks;
  mHasUI = config.plugHasUI;
  mHostResize = config.plugHostResize;
  mEditorWidth = config.plugWidth;
  mEditorHeight = config.plugHeight;
  mMinWidth = std::min(config.plugMinWidth, config.plugMaxWidth);
  mMaxWidth = std::max(config.plugMinWidth, config.plugMaxWidth);
  mMinHeight = std::min(config.plugMinHeight, config.plugMaxHeight);
  mMaxHeight = std::max(config.plugMinHeight, config.plugMaxHeight);
  for (int i = 0; i < NParams(); ++i) mParamUIPending[i].store(false, std::memory_order_relaxed);
}

void IPlugAPIBase::OnTimer() {
  const int resetSource = mResetUIPending.exchange(kNoResetPending, std::memory_order_acquire);
  for (int i = 0; i < NParams(); ++i) {
    const bool changed = mParamUIPending[i].exchange(false, std::memory_order_acquire);
    if (resetSource != kNoResetPending) {
      // A recall moved every value: each control shows its parameter's value again, then the editor side of
      // the plug-in hears of each parameter (greying reads what OnParamChange stored before the request).
      UpdateControlsFromParam(i, GetParam(i)->Value(), false);
      OnParamChangeUI(i, static_cast<EParamSource>(resetSource));
    } else if (changed) {
      SendParameterValueFromDelegate(i, GetParam(i)->Value(), false);
    }
  }
  OnIdle();
}

void IPlugAPIBase::OnParamReset(EParamSource source) {
  for (int i = 0; i < NParams(); ++i) OnParamChange(i, source);
  // The caller may be a host's worker or audio thread: the editor is left to the main thread's timer.
  mResetUIPending.store(static_cast<int>(source), std::memory_order_release);
}

void IPlugAPIBase::SetParameterValue(int paramIdx, double normalizedValue) {
  IParam* param = GetParam(paramIdx);
  if (!param) return;
  param->SetNormalized(normalizedValue);
  InformHostOfParamChange(paramIdx, param->GetNormalized());
  OnParamChange(paramIdx, kUI, -1);
  OnParamChangeUI(paramIdx, kUI);
}

void IPlugAPIBase::RequestParamChangeUI(int paramIdx) {
  if (paramIdx >= 0 && paramIdx < NParams()) mParamUIPending[paramIdx].store(true, std::memory_order_release);
}

}  // namespace iplug
