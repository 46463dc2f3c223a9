// The framework's AAX plug-in base: joins the API base, the processor and the AAX effect-parameters object.
// Registers the host's parameters at effect initialisation, applies host updates, serves the state chunk,
// and renders each context through the processor. Threads: host calls on the main thread except
// UpdateParameterNormalizedValue (the host's calling thread) and RenderAudio (the audio thread).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "IPlugAPIBase.h"
#include "IPlugAAX_Parameters.h"
#include "IPlugProcessor.h"

namespace iplug {

class IPlugAAX : public IPlugAPIBase, public IPlugProcessor, public AAX_CIPlugParameters {
 public:
  IPlugAAX(const InstanceInfo& info, const Config& config);
  ~IPlugAAX() override = default;

  // Creation procedure kind 0: a new instance through MakePlug, or null when none could be made.
  static AAX_IEffectParameters* CreateEffectParameters();

  // The identifier of the host's own bypass parameter, registered before the plug-in's parameters.
  static constexpr const char* kMasterBypassID = "MasterBypassID";
  static constexpr const char* kMasterBypassName = "Master Bypass";
  // The one state chunk: the serialised parameters.
  static constexpr AAX_CTypeID kStateChunkID = AAX_FourCC('I', 'P', 's', 't');

  // AAX_IEffectParameters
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
  // The host's idle call: passes host updates on to the editor, then runs the framework timer.
  AAX_Result TimerWakeup() override;

  // Latency: stored, then reported to the host controller.
  void SetLatency(int latency) override;

  // Edits in the plug-in's own editor, passed on to the host's automation.
  void BeginInformHostOfParamChange(int paramIdx) override;
  void InformHostOfParamChange(int paramIdx, double normalizedValue) override;
  void EndInformHostOfParamChange(int paramIdx) override;

 protected:
  AAX_Result EffectInit() override;
  void RenderAudio(AAX_SIPlugRenderInfo* renderInfo) override;

 private:
  // The plug-in parameter a host identifier names (-1 for the bypass or an unknown identifier).
  int ParamIndexFromID(AAX_CParamID paramID) const;
  bool IsMasterBypass(AAX_CParamID paramID) const;

  std::vector<std::string> mParamIDs;  // as registered: the bypass first, then "1" .. "n"
  // Host updates not yet passed to the editor; set on the host's calling thread, taken on the main thread.
  std::unique_ptr<std::atomic<bool>[]> mParamToUIPending;
};

// Made by the plug-in: constructs one instance of the plug-in class.
IPlugAAX* MakePlug(const InstanceInfo& info);

}  // namespace iplug
