// The framework's AAX editor object: ties the host's view container to the instance's editor. Main thread.
#pragma once

#include "AAX_IEffectParameters.h"

namespace iplug {

class IPlugAAX;

class AAX_CEffectGUI_IPLUG : public AAX_CEffectGUI {
 public:
  // Creation procedure kind 1: a new editor object.
  static AAX_IEffectGUI* CreateEffectGUI();

  AAX_Result GetViewSize(int32_t* width, int32_t* height) const override;
  AAX_Result TimerWakeup() override;

  IPlugAAX* GetPlug() const { return mPlug; }

 protected:
  void CreateViewContents() override;
  void CreateViewContainer() override;
  void DeleteViewContainer() override;

 private:
  IPlugAAX* mPlug = nullptr;
};

}  // namespace iplug
