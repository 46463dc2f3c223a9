// Component description and the render procedure's dispatch. DescribeComponent runs on the registering thread;
// StaticRenderAudio on the host's audio thread (no allocation, no lock).
#include "IPlugAAX_Parameters.h"

#include <algorithm>
#include <cstring>

#include "AAX_Exception.h"
#include "AAX_Library.h"
#include "AAX_SIPlugComponentSetup.h"

namespace iplug {

namespace {

constexpr const char* kSourceName = "IPlugAAX_Parameters";
constexpr int32_t kReportFlags = 1;
constexpr int32_t kPlaceholderBytes = 4;  // the size of a field whose node is not wanted

// Only reports the failure to the host. The description carries on either way.
void Check(bool condition, int32_t line, const char* expression) {
  if (!condition) ReportAssertionFailure(kSourceName, line, expression, kReportFlags);
}

}  // namespace

// Builds one component descriptor and adds it to the effect. Every step's result is assigned to
// err, an AAX_CheckedResult, which raises on a failing code, so no step after a failure runs.
AAX_Result AAX_CIPlugParameters::DescribeComponent(AAX_IEffectDescriptor* desc,
                                                   const AAX_SIPlugComponentSetup& setupInfo) {
  AAX_CheckedResult err;
  AAX_IComponentDescriptor* comp = desc ? desc->NewComponentDescriptor() : nullptr;
  // With no descriptor to fill, the assignment of a failing code ends the description here.
  if (!comp) err = AAX_ERROR_NULL_OBJECT;

  // MIDI and transport nodes; an unwanted node keeps its field with a small placeholder.
  if (setupInfo.mGlobalMIDINodeUsed)
    err = comp->AddMIDINode(kAAXField_GlobalMIDINode, AAX_eMIDINodeType_Global, setupInfo.mGlobalMIDINodeName,
                            setupInfo.mGlobalMIDINodeMask);
  else
    err = comp->AddPrivateData(kAAXField_GlobalMIDINode, kPlaceholderBytes, 0);
  // Each MIDI field keeps its slot in the render record whether or not it is used; an unused one
  // gets a 4-byte private block instead of a node.
  if (setupInfo.mInputMIDINodeUsed)
    err = comp->AddMIDINode(kAAXField_InputMIDINode, AAX_eMIDINodeType_LocalInput, setupInfo.mInputMIDINodeName,
                            setupInfo.mInputMIDINodeMask);
  else
    err = comp->AddPrivateData(kAAXField_InputMIDINode, kPlaceholderBytes, 0);
  if (setupInfo.mOutputMIDINodeUsed)
    err = comp->AddMIDINode(kAAXField_OutputMIDINode, AAX_eMIDINodeType_LocalOutput, setupInfo.mOutputMIDINodeName,
                            setupInfo.mOutputMIDINodeMask);
  else
    err = comp->AddPrivateData(kAAXField_OutputMIDINode, kPlaceholderBytes, 0);
  // The transport node is given through the MIDI-node call with its own node type and mask.
  if (setupInfo.mTransportNodeUsed)
    err = comp->AddMIDINode(kAAXField_TransportNode, AAX_eMIDINodeType_Transport, "Transport",
                            AAX_kTransportNodeMask);
  else
    err = comp->AddPrivateData(kAAXField_TransportNode, kPlaceholderBytes, 0);

  // A count above the maximum is reported, but the loop below still fills exactly
  // kMaxAdditionalMIDINodes fields.
  Check(setupInfo.mNumAdditionalInputMIDINodes <= kMaxAdditionalMIDINodes, __LINE__,
        "setupInfo.mNumAdditionalInputMIDINodes <= kMaxAdditionalMIDINodes");
  for (int i = 0; i < kMaxAdditionalMIDINodes; ++i) {
    const AAX_CFieldIndex field = kAAXField_AdditionalInputMIDINodes + i;
    // With a count of 2, slots 0 and 1 get input nodes that reuse the main input node's name and
    // mask, and every later slot gets a placeholder.
    if (i < setupInfo.mNumAdditionalInputMIDINodes)
      err = comp->AddMIDINode(field, AAX_eMIDINodeType_LocalInput, setupInfo.mInputMIDINodeName,
                              setupInfo.mInputMIDINodeMask);
    else
      err = comp->AddPrivateData(field, kPlaceholderBytes, 0);
  }

  // Audio
  err = comp->AddAudioIn(kAAXField_AudioInputs);
  err = comp->AddAudioOut(kAAXField_AudioOutputs);
  err = comp->AddAudioBufferLength(kAAXField_BufferLength);
  err = comp->AddClock(kAAXField_Clock);

  // Meters follow the same rule: without meters, the field is held by a placeholder.
  if (setupInfo.mNumMeters > 0)
    err = comp->AddMeters(kAAXField_Meters, setupInfo.mMeterIDs, static_cast<uint32_t>(setupInfo.mNumMeters));
  else
    err = comp->AddPrivateData(kAAXField_Meters, kPlaceholderBytes, 0);

  // Unlike the MIDI and meter fields, the side-chain field is added only when it is used, with no
  // placeholder.
  if (setupInfo.mSideChainInput) err = comp->AddSideChainIn(kAAXField_SideChainInput);

  // The record has room for kMaxAuxOutputStems stems; a larger count is reported and cut to what is there.
  Check(setupInfo.mNumAuxOutputStems <= kMaxAuxOutputStems, __LINE__,
        "setupInfo.mNumAuxOutputStems <= kMaxAuxOutputStems");
  // For example, a count of 10 against a maximum of 8 is reported above, and only the first 8
  // stems are added.
  const int nAuxStems = std::min<int>(setupInfo.mNumAuxOutputStems, kMaxAuxOutputStems);
  for (int i = 0; i < nAuxStems; ++i)
    err = comp->AddAuxOutputStem(setupInfo.mAuxOutputStemFormats[i], setupInfo.mAuxOutputStemNames[i]);

  // Sized for exactly one AAX_SIPlugPrivateData. ResetFieldData fills it with the instance pointer
  // that StaticRenderAudio reads.
  err = comp->AddPrivateData(kAAXField_PrivateData, sizeof(AAX_SIPlugPrivateData), 0);
  // A buffered data-in port with room for one 64-bit value.
  err = comp->AddDataInPort(kAAXField_DataIn, sizeof(uint64_t), AAX_eDataInPortType_Buffered);

  AAX_IPropertyMap* properties = comp->NewPropertyMap();
  if (!properties) err = AAX_ERROR_NULL_OBJECT;
  if (setupInfo.mHostGeneratedGUI) err = properties->AddProperty(AAX_eProperty_UsesClientGUI, 1);
  // Hybrid processing needs both directions or neither.
  const bool hybridIn = setupInfo.mHybridInputStemFormat != AAX_eStemFormat_None;
  const bool hybridOut = setupInfo.mHybridOutputStemFormat != AAX_eStemFormat_None;
  // A mismatch is only reported. The test below then adds neither hybrid format.
  Check(hybridIn == hybridOut, __LINE__,
        "(AAX_eStemFormat_None != setupInfo.mHybridInputStemFormat) == "
        "(AAX_eStemFormat_None != setupInfo.mHybridOutputStemFormat)");
  if (hybridIn && hybridOut) {
    err = properties->AddProperty(AAX_eProperty_HybridInputStemFormat, setupInfo.mHybridInputStemFormat);
    err = properties->AddProperty(AAX_eProperty_HybridOutputStemFormat, setupInfo.mHybridOutputStemFormat);
  }
  if (setupInfo.mSideChainInput) err = properties->AddProperty(AAX_eProperty_SupportsSideChainInput, 1);
  err = properties->AddProperty(AAX_eProperty_LatencyContribution, setupInfo.mLatency);
  err = properties->AddProperty(AAX_eProperty_InputStemFormat, setupInfo.mInputStemFormat);
  err = properties->AddProperty(AAX_eProperty_OutputStemFormat, setupInfo.mOutputStemFormat);
  err = properties->AddProperty(AAX_eProperty_CanBypass, setupInfo.mCanBypass ? 1 : 0);
  err = properties->AddProperty(AAX_eProperty_SupportsSaveRestore, 1);
  if (setupInfo.mTransportNodeUsed) err = properties->AddProperty(AAX_eProperty_UsesTransport, 1);
  err = properties->AddProperty(AAX_eProperty_ManufacturerID, static_cast<int32_t>(setupInfo.mManufacturerID));
  err = properties->AddProperty(AAX_eProperty_ProductID, static_cast<int32_t>(setupInfo.mProductID));
  err = properties->AddProperty(AAX_eProperty_PlugInID_Native, static_cast<int32_t>(setupInfo.mNativePluginID));
  // The AudioSuite identifier is declared only when one is set.
  if (setupInfo.mAudioSuitePluginID != AAX_TypeIDNone)
    err = properties->AddProperty(AAX_eProperty_PlugInID_AudioSuite,
                                  static_cast<int32_t>(setupInfo.mAudioSuitePluginID));
  // The multi-mono constraint is stated only to forbid it; when multi-mono is supported, nothing
  // is added.
  if (!setupInfo.mMultiMonoSupported) err = properties->AddProperty(AAX_eProperty_Constraint_MultiMonoSupport, 0);

  // Hands the host the render procedure together with the property map built above.
  err = comp->AddProcessProc_Native(&AAX_CIPlugParameters::StaticRenderAudio, properties);
  err = desc->AddComponent(comp);
  // Reached only when every step succeeded.
  return AAX_SUCCESS;
}

// The host passes a range of context pointers. Each context is a render record whose private-data
// field holds the instance pointer written by ResetFieldData.
void AAX_CIPlugParameters::StaticRenderAudio(void* const inInstancesBegin[], const void* inInstancesEnd) {
  // A null begin pointer ends the loop before any context is read.
  for (void* const* it = inInstancesBegin; it && it < static_cast<void* const*>(inInstancesEnd); ++it) {
    auto* info = static_cast<AAX_SIPlugRenderInfo*>(*it);
    // Contexts whose private data has not yet been filled are skipped.
    if (!info || !info->mPrivateData || !info->mPrivateData->mPlug) continue;
    // The host's render call is a plain procedure: should rendering ever raise, the next context still renders.
    try {
      info->mPrivateData->mPlug->RenderAudio(info);
    } catch (...) {
    }
  }
}

AAX_Result AAX_CIPlugParameters::ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const {
  // Only the private-data field is handled here; every other field gets the base class's default
  // contents.
  if (field != kAAXField_PrivateData) return AAX_CEffectParameters::ResetFieldData(field, data, size);
  if (!data) return AAX_ERROR_NULL_ARGUMENT;
  // The size must match exactly, since the record is copied as a whole.
  if (size != sizeof(AAX_SIPlugPrivateData)) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
  // const_cast is needed because this method is const, while the render call needs a non-const
  // instance.
  AAX_SIPlugPrivateData privateData{const_cast<AAX_CIPlugParameters*>(this)};
  std::memcpy(data, &privateData, sizeof privateData);
  return AAX_SUCCESS;
}

}  // namespace iplug
