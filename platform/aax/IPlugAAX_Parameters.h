// The framework's AAX effect-parameters layer: the render context it declares for each component, the private
// data that leads the render procedure to its instance, the component description from a set-up record, and
// the AAX stem format of a bus. Description runs on the registering thread; the render procedure on the
// host's audio thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "AAX_ICollection.h"
#include "AAX_IEffectParameters.h"
#include "IPlugStructs.h"
#include "wdl.h"

struct AAX_SIPlugComponentSetup;

namespace iplug {

// Limits of a component's set-up record.
constexpr int kMaxAdditionalMIDINodes = 15;
constexpr int kMaxAuxOutputStems = 32;

// Field numbers of the render context; each field is one pointer-sized slot at that position.
enum EAAXPlugField : AAX_CFieldIndex {
  kAAXField_AudioInputs = 0,
  kAAXField_AudioOutputs = 1,
  kAAXField_BufferLength = 2,
  kAAXField_Clock = 3,
  kAAXField_InputMIDINode = 4,
  kAAXField_OutputMIDINode = 5,
  kAAXField_GlobalMIDINode = 6,
  kAAXField_TransportNode = 7,
  kAAXField_AdditionalInputMIDINodes = 8,  // 8 .. 8 + kMaxAdditionalMIDINodes - 1
  kAAXField_PrivateData = 23,
  kAAXField_Meters = 24,
  kAAXField_DataIn = 25,
  kAAXField_SideChainInput = 26,
  kAAXNumFields = 27,
};

class AAX_CIPlugParameters;

// What the private-data field carries: the instance that renders the context.
struct AAX_SIPlugPrivateData {
  AAX_CIPlugParameters* mPlug;
};

// The render context as the host fills it, one slot per field number.
struct AAX_SIPlugRenderInfo {
  float** mAudioInputs;
  float** mAudioOutputs;
  int32_t* mNumSamples;
  int64_t* mClock;
  void* mInputNode;
  void* mOutputNode;
  void* mGlobalNode;
  void* mTransportNode;
  void* mAdditionalInputMIDINodes[kMaxAdditionalMIDINodes];
  AAX_SIPlugPrivateData* mPrivateData;
  float** mMeters;
  void* mDataIn;
  int32_t* mSideChainInput;
};
static_assert(sizeof(AAX_SIPlugPrivateData) == 8, "the private-data field holds 8 bytes");
static_assert(sizeof(AAX_SIPlugRenderInfo) == kAAXNumFields * sizeof(void*), "one slot per field");
static_assert(offsetof(AAX_SIPlugRenderInfo, mPrivateData) == kAAXField_PrivateData * sizeof(void*), "field 23");
static_assert(offsetof(AAX_SIPlugRenderInfo, mSideChainInput) == kAAXField_SideChainInput * sizeof(void*), "field 26");

class AAX_CIPlugParameters : public AAX_CEffectParameters {
 public:
  // Describes one component from a set-up record and adds it to the effect. Every host step must succeed:
  // a refused step, or a missing component descriptor or property map, is thrown as
  // AAX::Exception::ResultError. Returns AAX_SUCCESS.
  static AAX_Result DescribeComponent(AAX_IEffectDescriptor* desc, const AAX_SIPlugComponentSetup& setupInfo);

  // The component's render procedure: renders each context with the instance its private data names.
  static void StaticRenderAudio(void* const inInstancesBegin[], const void* inInstancesEnd);

  // Fills the private-data field with this instance; other fields are cleared.
  AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, uint32_t size) const override;

 protected:
  // One render call for this instance (audio thread).
  virtual void RenderAudio(AAX_SIPlugRenderInfo* renderInfo) = 0;
};

// The AAX stem format of a bus: 64 bits holding the 32-bit format widened with its sign.
unsigned long long GetAPIBusTypeForChannelIOConfig(int configIdx, ERoute dir, int busIdx, const IOConfig* pConfig,
                                                   WDL_TypedBuf<unsigned long long>* APIBusTypes);

}  // namespace iplug
