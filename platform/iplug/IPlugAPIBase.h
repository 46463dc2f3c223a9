// The host-facing base every wrapper derives from: copies the configuration, carries the host notifications
// that wrappers implement, the editor edit path and the 20 ms framework timer that ends in OnIdle.
// The timer and editor edits run on the main thread; RequestParamChangeUI and OnParamReset may be called from
// any thread.
#pragma once

#include <atomic>
#include <memory>

#include "IPlugPluginBase.h"

namespace iplug {

class IPlugAPIBase : public IPluginBase {
 public:
  IPlugAPIBase(const Config& config, EAPI plugAPI);
  ~IPlugAPIBase() override = default;

  // Called every kTimerPeriodMs by the host's clock (tests tick it by hand): passes on queued editor
  // updates, then OnIdle.
  void OnTimer();
  virtual void OnIdle() {}

  // Editor size and the limits given in the configuration (each pair ordered smaller, larger).
  int GetEditorWidth() const { return mEditorWidth; }
  int GetEditorHeight() const { return mEditorHeight; }
  int GetMinWidth() const { return mMinWidth; }
  int GetMaxWidth() const { return mMaxWidth; }
  int GetMinHeight() const { return mMinHeight; }
  int GetMaxHeight() const { return mMaxHeight; }
  bool HasUI() const { return mHasUI; }
  bool GetHostResizeEnabled() const { return mHostResize; }
  void SetEditorSize(int width, int height) {
    mEditorWidth = width;
    mEditorHeight = height;
  }

  // Host notifications; each wrapper implements those its host understands.
  virtual void BeginInformHostOfParamChange(int paramIdx) { (void)paramIdx; }
  virtual void InformHostOfParamChange(int paramIdx, double normalizedValue) { (void)paramIdx; (void)normalizedValue; }
  virtual void EndInformHostOfParamChange(int paramIdx) { (void)paramIdx; }
  virtual void InformHostOfPresetChange() {}
  virtual bool EditorResize(int width, int height) {
    SetEditorSize(width, height);
    return true;
  }
  // The editor changed its window size (corner resizer, restored scale): the host hears of it as a resize.
  bool EditorResizeFromUI(int viewWidth, int viewHeight, bool needsPlatformResize) override {
    (void)needsPlatformResize;
    return EditorResize(viewWidth, viewHeight);
  }

  // A parameter edited in the plug-in's own editor: store, tell the host, OnParamChange then OnParamChangeUI.
  void SetParameterValue(int paramIdx, double normalizedValue);
  void BeginInformHostOfParamChangeFromUI(int paramIdx) override { BeginInformHostOfParamChange(paramIdx); }
  void SendParameterValueFromUI(int paramIdx, double normalizedValue) override {
    SetParameterValue(paramIdx, normalizedValue);
  }
  void EndInformHostOfParamChangeFromUI(int paramIdx) override { EndInformHostOfParamChange(paramIdx); }

  // Asks for the parameter's value to reach the editor's controls at the next timer tick, followed by
  // OnParamChangeUI(paramIdx, kDelegate). Lock-free; repeated requests before the
  // tick coalesce.
  void RequestParamChangeUI(int paramIdx);

  // Every parameter at once (initialise, state and preset recall), from any thread: OnParamChange for each
  // index now; the editor side follows at the next timer tick on the main thread, where every parameter's
  // value reaches its controls and OnParamChangeUI is called for each index with the same source. Lock-free.
  void OnParamReset(EParamSource source) override;

 private:
  int mEditorWidth = 0, mEditorHeight = 0;
  int mMinWidth = 0, mMaxWidth = 0, mMinHeight = 0, mMaxHeight = 0;
  bool mHasUI = false;
  bool mHostResize = false;
  std::unique_ptr<std::atomic<bool>[]> mParamUIPending;
  // The source of a reset whose editor side is still to come, or kNoResetPending.
  static constexpr int kNoResetPending = -1;
  std::atomic<int> mResetUIPending{kNoResetPending};
};

}  // namespace iplug
