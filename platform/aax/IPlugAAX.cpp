// The AAX plug-in base. Threads as in IPlugAAX.h; RenderAudio never allocates, locks or throws. An entry that
// may meet an exception (memory, the plug-in's hooks, the editor) hands it to the library as a result, so that
// none crosses into the host.
#include "IPlugAAX.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "AAX_Library.h"
#include "IGraphics.h"

namespace iplug {

IPlugAAX::IPlugAAX(const InstanceInfo& info, const Config& config)
    : IPlugAPIBase(config, kAPIAAX),
      IPlugProcessor(config, kAPIAAX),
      mParamToUIPending(new std::atomic<bool>[config.nParams > 0 ? config.nParams : 1]) {
  (void)info;
  for (int i = 0; i < NParams(); ++i) mParamToUIPending[i].store(false, std::memory_order_relaxed);
}

AAX_IEffectParameters* IPlugAAX::CreateEffectParameters() {
  // The host's creation call is a plain procedure: nothing may escape it.
  try {
    return MakePlug(InstanceInfo());
  } catch (...) {
    return nullptr;
  }
}

AAX_Result IPlugAAX::EffectInit() {
  mParamIDs.clear();
  mParamIDs.emplace_back(kMasterBypassID);
  for (int i = 0; i < NParams(); ++i) mParamIDs.push_back(std::to_string(i + 1));

  double sampleRate = GetSampleRate();
  const AAX_HostController* controller = Controller();
  if (controller && controller->GetSampleRate) {
    double hostRate = 0.0;
    if (controller->GetSampleRate(controller->context, &hostRate) == AAX_SUCCESS && hostRate > 0.0)
      sampleRate = hostRate;
  }
  SetSampleRate(sampleRate);
  OnReset();
  ResetPassThrough();
  return AAX_SUCCESS;
}

void IPlugAAX::RenderAudio(AAX_SIPlugRenderInfo* renderInfo) {
  const int nFrames = (renderInfo->mNumSamples && *renderInfo->mNumSamples > 0) ? *renderInfo->mNumSamples : 0;
  // A longer block than any before: take the new size (without allocating here; the scratch processes long
  // blocks in parts) and start the processing afresh for it.
  if (nFrames > GetBlockSize()) {
    SetBlockSize(nFrames, false);
    OnReset();
  }
  if (GetBypassed())
    PassThroughBuffers(renderInfo->mAudioInputs, renderInfo->mAudioOutputs, nFrames);
  else
    ProcessBuffers(renderInfo->mAudioInputs, renderInfo->mAudioOutputs, nFrames);
}

bool IPlugAAX::IsMasterBypass(AAX_CParamID paramID) const {
  return paramID && std::strcmp(paramID, kMasterBypassID) == 0;
}

int IPlugAAX::ParamIndexFromID(AAX_CParamID paramID) const {
  // Registered identifiers only: before initialisation the host knows none.
  for (size_t i = 1; paramID && i < mParamIDs.size(); ++i)
    if (mParamIDs[i] == paramID) return static_cast<int>(i) - 1;
  return -1;
}

AAX_Result IPlugAAX::GetNumberOfParameters(int32_t* count) const {
  if (!count) return AAX_ERROR_NULL_ARGUMENT;
  *count = static_cast<int32_t>(mParamIDs.size());
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetMasterBypassParameter(char* paramID, int32_t capacity) const {
  return CopyText(kMasterBypassID, paramID, capacity);
}

AAX_Result IPlugAAX::GetParameterIDFromIndex(int32_t index, char* paramID, int32_t capacity) const {
  if (index < 0 || index >= static_cast<int32_t>(mParamIDs.size())) return AAX_ERROR_INVALID_PARAMETER_INDEX;
  return CopyText(mParamIDs[index].c_str(), paramID, capacity);
}

AAX_Result IPlugAAX::GetParameterName(AAX_CParamID paramID, char* name, int32_t capacity) const {
  if (IsMasterBypass(paramID) && !mParamIDs.empty()) return CopyText(kMasterBypassName, name, capacity);
  const IParam* param = GetParam(ParamIndexFromID(paramID));
  if (!param) return AAX_ERROR_INVALID_PARAMETER_ID;
  return CopyText(param->GetName(), name, capacity);
}

AAX_Result IPlugAAX::GetParameterNormalizedValue(AAX_CParamID paramID, double* value) const {
  if (!value) return AAX_ERROR_NULL_ARGUMENT;
  if (IsMasterBypass(paramID) && !mParamIDs.empty()) {
    *value = GetBypassed() ? 1.0 : 0.0;
    return AAX_SUCCESS;
  }
  const IParam* param = GetParam(ParamIndexFromID(paramID));
  if (!param) return AAX_ERROR_INVALID_PARAMETER_ID;
  *value = param->GetNormalized();
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetParameterDefaultNormalizedValue(AAX_CParamID paramID, double* value) const {
  if (!value) return AAX_ERROR_NULL_ARGUMENT;
  if (IsMasterBypass(paramID) && !mParamIDs.empty()) {
    *value = 0.0;
    return AAX_SUCCESS;
  }
  const IParam* param = GetParam(ParamIndexFromID(paramID));
  if (!param) return AAX_ERROR_INVALID_PARAMETER_ID;
  *value = param->GetDefault(true);
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetParameterNumberOfSteps(AAX_CParamID paramID, int32_t* steps) const {
  if (!steps) return AAX_ERROR_NULL_ARGUMENT;
  constexpr int32_t kContinuousSteps = 128;  // what hosts assume for a continuous control
  if (IsMasterBypass(paramID) && !mParamIDs.empty()) {
    *steps = 2;
    return AAX_SUCCESS;
  }
  const IParam* param = GetParam(ParamIndexFromID(paramID));
  if (!param) return AAX_ERROR_INVALID_PARAMETER_ID;
  *steps = param->GetStepped() ? param->GetStepCount() + 1 : kContinuousSteps;
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetParameterValueString(AAX_CParamID paramID, double normalized, char* text,
                                             int32_t capacity) const try {
  if (IsMasterBypass(paramID) && !mParamIDs.empty()) return CopyText(normalized >= 0.5 ? "On" : "Off", text, capacity);
  const IParam* param = GetParam(ParamIndexFromID(paramID));
  if (!param) return AAX_ERROR_INVALID_PARAMETER_ID;
  std::string display;
  param->GetDisplay(normalized, true, display);
  return CopyText(display.c_str(), text, capacity);
} catch (...) {
  return AAX::ResultOfCurrentException("GetParameterValueString");
}

AAX_Result IPlugAAX::UpdateParameterNormalizedValue(AAX_CParamID paramID, double value,
                                                    AAX_EUpdateSource source) try {
  (void)source;
  if (IsMasterBypass(paramID) && !mParamIDs.empty()) {
    SetBypassed(value >= 0.5);
    return AAX_SUCCESS;
  }
  const int paramIdx = ParamIndexFromID(paramID);
  IParam* param = GetParam(paramIdx);
  if (!param) return AAX_ERROR_INVALID_PARAMETER_ID;
  param->SetNormalized(value);
  OnParamChange(paramIdx, kHost, -1);
  // The editor follows at the next tick, on the main thread.
  mParamToUIPending[paramIdx].store(true, std::memory_order_release);
  return AAX_SUCCESS;
} catch (...) {
  return AAX::ResultOfCurrentException("UpdateParameterNormalizedValue");
}

AAX_Result IPlugAAX::GetNumberOfChunks(int32_t* count) const {
  if (!count) return AAX_ERROR_NULL_ARGUMENT;
  *count = 1;
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetChunkIDFromIndex(int32_t index, AAX_CTypeID* chunkID) const {
  if (!chunkID) return AAX_ERROR_NULL_ARGUMENT;
  if (index != 0) return AAX_ERROR_INVALID_CHUNK_ID;
  *chunkID = kStateChunkID;
  return AAX_SUCCESS;
}

AAX_Result IPlugAAX::GetChunkSize(AAX_CTypeID chunkID, uint32_t* size) const try {
  if (!size) return AAX_ERROR_NULL_ARGUMENT;
  if (chunkID != kStateChunkID) return AAX_ERROR_INVALID_CHUNK_ID;
  IByteChunk state;
  SerializeState(state);
  *size = static_cast<uint32_t>(state.Size());
  return AAX_SUCCESS;
} catch (...) {
  return AAX::ResultOfCurrentException("GetChunkSize");
}

AAX_Result IPlugAAX::GetChunk(AAX_CTypeID chunkID, AAX_SPlugInChunk* chunk) const try {
  if (!chunk) return AAX_ERROR_NULL_ARGUMENT;
  if (chunkID != kStateChunkID) return AAX_ERROR_INVALID_CHUNK_ID;
  IByteChunk state;
  SerializeState(state);
  if (!chunk->fData || chunk->fSize < static_cast<uint32_t>(state.Size())) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  std::memcpy(chunk->fData, state.GetData(), state.Size());
  chunk->fChunkID = kStateChunkID;
  chunk->fVersion = 1;
  chunk->fSize = static_cast<uint32_t>(state.Size());
  return AAX_SUCCESS;
} catch (...) {
  return AAX::ResultOfCurrentException("GetChunk");
}

AAX_Result IPlugAAX::SetChunk(AAX_CTypeID chunkID, const AAX_SPlugInChunk* chunk) try {
  if (!chunk) return AAX_ERROR_NULL_ARGUMENT;
  if (chunkID != kStateChunkID) return AAX_ERROR_INVALID_CHUNK_ID;
  if (!chunk->fData && chunk->fSize > 0) return AAX_ERROR_NULL_ARGUMENT;
  // The state is as long as this plug-in writes it. The host may claim any size up to 4 GiB for the chunk:
  // a shorter one is refused before anything is read, and of a longer one only the state's bytes are read.
  IByteChunk current;
  SerializeState(current);
  const uint32_t stateSize = static_cast<uint32_t>(current.Size());
  if (chunk->fSize < stateSize) return AAX_ERROR_MALFORMED_CHUNK;
  IByteChunk state;
  state.PutBytes(chunk->fData, static_cast<int>(stateSize));
  // A damaged chunk changes nothing.
  return UnserializeState(state, 0) < 0 ? AAX_ERROR_MALFORMED_CHUNK : AAX_SUCCESS;
} catch (...) {
  return AAX::ResultOfCurrentException("SetChunk");
}

AAX_Result IPlugAAX::TimerWakeup() try {
  // Each queued host change goes to the editor's controls and then, inside the same call, to the editor side
  // of the plug-in (OnParamChangeUI, source kDelegate), as when the editor opens.
  for (int i = 0; i < NParams(); ++i)
    if (mParamToUIPending[i].exchange(false, std::memory_order_acquire))
      SendParameterValueFromDelegate(i, GetParam(i)->Value(), false);
  OnTimer();
  return AAX_SUCCESS;
} catch (...) {
  return AAX::ResultOfCurrentException("TimerWakeup");
}

bool IPlugAAX::EditorResize(int width, int height) {
  SetEditorSize(width, height);
  const igraphics::IGraphics* ui = GetUI();
  const AAX_HostController* controller = Controller();
  // Only a shown editor has a container to resize (a size restored before opening is announced by GetViewSize).
  if (!ui || !ui->WindowIsOpen() || !controller || !controller->SetViewSize) return true;
  return controller->SetViewSize(controller->context, ui->FrameWidth(), ui->FrameHeight()) == AAX_SUCCESS;
}

void IPlugAAX::SetLatency(int latency) {
  IPlugProcessor::SetLatency(latency);
  const AAX_HostController* controller = Controller();
  if (controller && controller->SetSignalLatency) controller->SetSignalLatency(controller->context, latency);
}

void IPlugAAX::BeginInformHostOfParamChange(int paramIdx) {
  const AAX_HostController* controller = Controller();
  if (paramIdx < 0 || paramIdx + 1 >= static_cast<int>(mParamIDs.size())) return;
  if (controller && controller->TouchParameter)
    controller->TouchParameter(controller->context, mParamIDs[paramIdx + 1].c_str());
}

void IPlugAAX::InformHostOfParamChange(int paramIdx, double normalizedValue) {
  const AAX_HostController* controller = Controller();
  if (paramIdx < 0 || paramIdx + 1 >= static_cast<int>(mParamIDs.size())) return;
  if (controller && controller->SetParameterNormalizedValue)
    controller->SetParameterNormalizedValue(controller->context, mParamIDs[paramIdx + 1].c_str(), normalizedValue);
}

void IPlugAAX::EndInformHostOfParamChange(int paramIdx) {
  const AAX_HostController* controller = Controller();
  if (paramIdx < 0 || paramIdx + 1 >= static_cast<int>(mParamIDs.size())) return;
  if (controller && controller->ReleaseParameter)
    controller->ReleaseParameter(controller->context, mParamIDs[paramIdx + 1].c_str());
}

}  // namespace iplug
