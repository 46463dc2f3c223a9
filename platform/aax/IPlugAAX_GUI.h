// The framework's AAX editor object: opens the instance's editor in the host's view container (an X11 window
// on Linux), closes it when the container is taken back, and draws at the host's editor wakeups. Main thread.
#pragma once

#include "AAX_IEffectParameters.h"

namespace iplug {

class IPlugAAX;

class AAX_CEffectGUI_IPLUG : public AAX_CEffectGUI {
 public:
  // Creation procedure kind 1: a new editor object.
  static AAX_IEffectGUI* CreateEffectGUI();
  // A host that deletes the object without taking the container back still gets its window back.
  ~AAX_CEffectGUI_IPLUG() override;

  AAX_Result GetViewSize(int32_t* width, int32_t* height) const override;
  // Handles the editor window's events and draws what changed.
  AAX_Result TimerWakeup() override;

  IPlugAAX* GetPlug() const { return mPlug; }
  bool EditorIsOpen() const { return mEditorOpen; }

 protected:
  void CreateViewContents() override;
  void CreateViewContainer() override;
  void DeleteViewContainer() override;

 private:
  IPlugAAX* mPlug = nullptr;
  bool mEditorOpen = false;  // this object opened the instance's editor and has not closed it
};

}  // namespace iplug
