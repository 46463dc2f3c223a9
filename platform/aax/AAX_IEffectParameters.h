// The instance interfaces a host drives after registration: the effect parameters object (parameters, state
// chunks, render-context set-up, idle) and the editor object, both made through the creation procedures and
// released by the host with delete. AAX_CEffectParameters and AAX_CEffectGUI are the library's bases with
// the defaults a plug-in does not override. Threads: the host's main thread, except where a call notes the
// host's calling thread.
#pragma once

#include "AAX.h"
#include "AAX_Host.h"

// A state chunk as the host hands it around: the host owns fData. GetChunk receives fSize as the capacity and
// leaves the number of bytes written in it.
struct AAX_SPlugInChunk {
  AAX_CTypeID fChunkID;
  int32_t fVersion;
  uint32_t fSize;
  uint8_t* fData;
};

class AAX_IEffectParameters {
 public:
  virtual ~AAX_IEffectParameters() = default;

  // Called once after creation; the controller (may be null) must outlive the object.
  virtual AAX_Result Initialize(const AAX_HostController* controller) = 0;
  virtual AAX_Result Uninitialize() = 0;

  // Parameters, by position and by identifier text.
  virtual AAX_Result GetNumberOfParameters(int32_t* count) const = 0;
  virtual AAX_Result GetMasterBypassParameter(char* paramID, int32_t capacity) const = 0;
  virtual AAX_Result GetParameterIDFromIndex(int32_t index, char* paramID, int32_t capacity) const = 0;
  virtual AAX_Result GetParameterName(AAX_CParamID paramID, char* name, int32_t capacity) const = 0;
  virtual AAX_Result GetParameterNormalizedValue(AAX_CParamID paramID, double* value) const = 0;
  virtual AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID paramID, double* value) const = 0;
  virtual AAX_Result GetParameterNumberOfSteps(AAX_CParamID paramID, int32_t* steps) const = 0;
  virtual AAX_Result GetParameterValueString(AAX_CParamID paramID, double normalized, char* text,
                                             int32_t capacity) const = 0;
  // The host applies a value (automation, its own controls); runs on the host's calling thread.
  virtual AAX_Result UpdateParameterNormalizedValue(AAX_CParamID paramID, double value,
                                                    AAX_EUpdateSource source) = 0;

  // Saved state.
  virtual AAX_Result GetNumberOfChunks(int32_t* count) const = 0;
  virtual AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const = 0;
  virtual AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const = 0;
  virtual AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const = 0;
  virtual AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) = 0;

  // Fills the host-allocated data of a private-data field of the render context.
  virtual AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const = 0;

  // The host's periodic idle call on the main thread, about every 20 ms.
  virtual AAX_Result TimerWakeup() = 0;
};

class AAX_IEffectGUI {
 public:
  virtual ~AAX_IEffectGUI() = default;
  // Called once after creation with the instance the editor belongs to.
  virtual AAX_Result Initialize(AAX_IEffectParameters* effectParameters) = 0;
  virtual AAX_Result Uninitialize() = 0;
  // The host's view to draw in (an X11 window id as a pointer); null takes the editor down.
  virtual AAX_Result SetViewContainer(void* parentView) = 0;
  virtual AAX_Result GetViewSize(int32_t* width, int32_t* height) const = 0;
  virtual AAX_Result ParameterUpdated(AAX_CParamID paramID) = 0;
  virtual AAX_Result TimerWakeup() = 0;
};

using AAX_CreateEffectParametersProc = AAX_IEffectParameters* (*)();
using AAX_CreateEffectGUIProc = AAX_IEffectGUI* (*)();

// Library base of an effect's parameters object: counts itself as a live object, keeps the controller and
// calls EffectInit from Initialize. Everything else reports that it is not implemented or empty.
class AAX_CEffectParameters : public AAX_IEffectParameters {
 public:
  AAX_CEffectParameters();
  ~AAX_CEffectParameters() override;

  AAX_Result Initialize(const AAX_HostController* controller) override;
  AAX_Result Uninitialize() override;
  AAX_Result GetNumberOfParameters(int32_t* count) const override;
  AAX_Result GetMasterBypassParameter(char* paramID, int32_t capacity) const override;
  AAX_Result GetParameterIDFromIndex(int32_t index, char* paramID, int32_t capacity) const override;
  AAX_Result GetParameterName(AAX_CParamID paramID, char* name, int32_t capacity) const override;
  AAX_Result GetParameterNormalizedValue(AAX_CParamID paramID, double* value) const override;
  AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID paramID, double* value) const override;
  AAX_Result GetParameterNumberOfSteps(AAX_CParamID paramID, int32_t* steps) const override;
  AAX_Result GetParameterValueString(AAX_CParamID paramID, double normalized, char* text,
                                     int32_t capacity) const override;
  AAX_Result UpdateParameterNormalizedValue(AAX_CParamID paramID, double value, AAX_EUpdateSource source) override;
  AAX_Result GetNumberOfChunks(int32_t* count) const override;
  AAX_Result GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const override;
  AAX_Result GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const override;
  AAX_Result GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const override;
  AAX_Result SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) override;
  AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const override;
  AAX_Result TimerWakeup() override;

 protected:
  // The effect's own initialisation, once the controller is known.
  virtual AAX_Result EffectInit() { return AAX_SUCCESS; }
  const AAX_HostController* Controller() const { return mController; }

  // Copies a text into a host buffer; AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW (nothing written) when it won't fit.
  static AAX_Result CopyText(const char* text, char* buffer, int32_t capacity);

 private:
  const AAX_HostController* mController = nullptr;
};

// Library base of an effect's editor object.
class AAX_CEffectGUI : public AAX_IEffectGUI {
 public:
  AAX_CEffectGUI();
  ~AAX_CEffectGUI() override;

  AAX_Result Initialize(AAX_IEffectParameters* effectParameters) override;
  AAX_Result Uninitialize() override;
  AAX_Result SetViewContainer(void* parentView) override;
  AAX_Result GetViewSize(int32_t* width, int32_t* height) const override;
  AAX_Result ParameterUpdated(AAX_CParamID paramID) override;
  AAX_Result TimerWakeup() override;

 protected:
  virtual void CreateViewContents() {}
  virtual void CreateViewContainer() {}
  virtual void DeleteViewContainer() {}
  AAX_IEffectParameters* GetEffectParameters() const { return mEffectParameters; }
  void* GetViewContainer() const { return mViewContainer; }

 private:
  AAX_IEffectParameters* mEffectParameters = nullptr;
  void* mViewContainer = nullptr;
};
