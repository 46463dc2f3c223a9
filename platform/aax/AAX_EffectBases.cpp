// Defaults of the library's instance bases. Main thread. No exception leaves an entry the host calls.
#include <cstring>

#include "AAX_IEffectParameters.h"
#include "AAX_Library.h"

// Paired with the RemoveLiveObject call in the destructor, so each parameters object made is
// counted out again when it is deleted.
AAX_CEffectParameters::AAX_CEffectParameters() { AAX::AddLiveObject(); }
AAX_CEffectParameters::~AAX_CEffectParameters() { AAX::RemoveLiveObject(); }

// The controller is stored before EffectInit runs so that the derived set-up can already reach the
// host; the function-try-block turns any exception from it into a result instead of letting it
// reach the host.
AAX_Result AAX_CEffectParameters::Initialize(const AAX_HostController* controller) try {
  mController = controller;
  return EffectInit();
} catch (...) {
  return AAX::ResultOfCurrentException("Initialize");
}

// Later calls must not use the host's controller, so it is dropped here.
AAX_Result AAX_CEffectParameters::Uninitialize() {
  mController = nullptr;
  return AAX_SUCCESS;
}

// The base has no parameters: a null pointer is an error, otherwise the count is zero.
AAX_Result AAX_CEffectParameters::GetNumberOfParameters(int32_t* count) const {
  if (!count) return AAX_ERROR_NULL_ARGUMENT;
  *count = 0;
  return AAX_SUCCESS;
}
// The empty text means no bypass parameter; it still needs a capacity of at least 1 for its
// terminator.
AAX_Result AAX_CEffectParameters::GetMasterBypassParameter(char* paramID, int32_t capacity) const {
  return CopyText("", paramID, capacity);
}
AAX_Result AAX_CEffectParameters::GetParameterIDFromIndex(int32_t, char*, int32_t) const {
  return AAX_ERROR_INVALID_PARAMETER_INDEX;
}
AAX_Result AAX_CEffectParameters::GetParameterName(AAX_CParamID, char*, int32_t) const {
  return AAX_ERROR_INVALID_PARAMETER_ID;
}
AAX_Result AAX_CEffectParameters::GetParameterNormalizedValue(AAX_CParamID, double*) const {
  return AAX_ERROR_INVALID_PARAMETER_ID;
}
AAX_Result AAX_CEffectParameters::GetParameterDefaultNormalizedValue(AAX_CParamID, double*) const {
  return AAX_ERROR_INVALID_PARAMETER_ID;
}
AAX_Result AAX_CEffectParameters::GetParameterNumberOfSteps(AAX_CParamID, int32_t*) const {
  return AAX_ERROR_INVALID_PARAMETER_ID;
}
AAX_Result AAX_CEffectParameters::GetParameterValueString(AAX_CParamID, double, char*, int32_t) const {
  return AAX_ERROR_INVALID_PARAMETER_ID;
}
AAX_Result AAX_CEffectParameters::UpdateParameterNormalizedValue(AAX_CParamID, double, AAX_EUpdateSource) {
  return AAX_ERROR_INVALID_PARAMETER_ID;
}
AAX_Result AAX_CEffectParameters::GetNumberOfChunks(int32_t* count) const {
  if (!count) return AAX_ERROR_NULL_ARGUMENT;
  *count = 0;
  return AAX_SUCCESS;
}
AAX_Result AAX_CEffectParameters::GetChunkIDFromIndex(int32_t, AAX_CTypeID*) const { return AAX_ERROR_INVALID_CHUNK_ID; }
AAX_Result AAX_CEffectParameters::GetChunkSize(AAX_CTypeID, uint32_t*) const { return AAX_ERROR_INVALID_CHUNK_ID; }
AAX_Result AAX_CEffectParameters::GetChunk(AAX_CTypeID, AAX_SPlugInChunk*) const { return AAX_ERROR_INVALID_CHUNK_ID; }
AAX_Result AAX_CEffectParameters::SetChunk(AAX_CTypeID, const AAX_SPlugInChunk*) { return AAX_ERROR_INVALID_CHUNK_ID; }

// A null pointer or zero size writes nothing and still succeeds.
AAX_Result AAX_CEffectParameters::ResetFieldData(AAX_CFieldIndex, void* data, uint32_t size) const {
  if (data && size > 0) std::memset(data, 0, size);
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectParameters::TimerWakeup() { return AAX_SUCCESS; }

// Copies the terminator too, so the text must be shorter than the capacity: "abc" needs 4 bytes,
// and with a capacity of 3 the result is an overflow and the buffer is left untouched.
AAX_Result AAX_CEffectParameters::CopyText(const char* text, char* buffer, int32_t capacity) {
  if (!buffer) return AAX_ERROR_NULL_ARGUMENT;
  const size_t length = std::strlen(text);
  if (capacity <= 0 || length >= static_cast<size_t>(capacity)) return AAX_ERROR_ARGUMENT_BUFFER_OVERFLOW;
  std::memcpy(buffer, text, length + 1);
  return AAX_SUCCESS;
}

AAX_CEffectGUI::AAX_CEffectGUI() { AAX::AddLiveObject(); }
AAX_CEffectGUI::~AAX_CEffectGUI() { AAX::RemoveLiveObject(); }

AAX_Result AAX_CEffectGUI::Initialize(AAX_IEffectParameters* effectParameters) try {
  // The null check comes before anything is stored, so a failed call leaves the object unchanged.
  if (!effectParameters) return AAX_ERROR_NULL_ARGUMENT;
  mEffectParameters = effectParameters;
  CreateViewContents();
  return AAX_SUCCESS;
} catch (...) {
  return AAX::ResultOfCurrentException("Initialize");
}

// Passing null through SetViewContainer deletes any existing container before the parameters are
// dropped.
AAX_Result AAX_CEffectGUI::Uninitialize() {
  SetViewContainer(nullptr);
  mEffectParameters = nullptr;
  return AAX_SUCCESS;
}

// The old container is torn down before the new one is taken; null only tears down. If the delete
// throws, the old pointer stays in place.
AAX_Result AAX_CEffectGUI::SetViewContainer(void* parentView) try {
  if (mViewContainer) DeleteViewContainer();
  mViewContainer = parentView;
  if (mViewContainer) CreateViewContainer();
  return AAX_SUCCESS;
} catch (...) {
  return AAX::ResultOfCurrentException("SetViewContainer");
}

// The base has no view, so it reports 0 by 0.
AAX_Result AAX_CEffectGUI::GetViewSize(int32_t* width, int32_t* height) const {
  if (!width || !height) return AAX_ERROR_NULL_ARGUMENT;
  *width = 0;
  *height = 0;
  return AAX_SUCCESS;
}

AAX_Result AAX_CEffectGUI::ParameterUpdated(AAX_CParamID) { return AAX_SUCCESS; }
AAX_Result AAX_CEffectGUI::TimerWakeup() { return AAX_SUCCESS; }
