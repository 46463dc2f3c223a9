// The set-up record of one AAX processing component (nodes, stems, identifiers, bypass, latency) and how this
// plug-in fills it for one channel configuration. Registering thread only.
#pragma once

#include "AAX.h"
#include "IPlugAAX_Parameters.h"

struct AAX_SIPlugComponentSetup {
  bool mGlobalMIDINodeUsed = false;
  const char* mGlobalMIDINodeName = "GlobalMIDI";
  uint32_t mGlobalMIDINodeMask = 0xffff;
  bool mInputMIDINodeUsed = false;
  const char* mInputMIDINodeName = "InputMIDI";  // also names the additional input nodes
  uint32_t mInputMIDINodeMask = 0xffff;          // also masks the additional input nodes
  int32_t mNumAdditionalInputMIDINodes = 0;
  bool mOutputMIDINodeUsed = false;
  const char* mOutputMIDINodeName = "OutputMIDI";
  uint32_t mOutputMIDINodeMask = 0xffff;
  bool mTransportNodeUsed = false;
  int32_t mNumMeters = 0;
  const AAX_CTypeID* mMeterIDs = nullptr;
  int32_t mNumAuxOutputStems = 0;
  const char* mAuxOutputStemNames[iplug::kMaxAuxOutputStems] = {};
  int32_t mAuxOutputStemFormats[iplug::kMaxAuxOutputStems];
  int32_t mHybridInputStemFormat = AAX_eStemFormat_None;
  int32_t mHybridOutputStemFormat = AAX_eStemFormat_None;
  int32_t mInputStemFormat = AAX_eStemFormat_Mono;
  int32_t mOutputStemFormat = AAX_eStemFormat_Mono;
  bool mHostGeneratedGUI = false;
  bool mCanBypass = true;
  bool mSideChainInput = false;
  AAX_CTypeID mManufacturerID = AAX_TypeIDNone;
  AAX_CTypeID mProductID = AAX_TypeIDNone;
  AAX_CTypeID mNativePluginID = AAX_TypeIDNone;
  AAX_CTypeID mAudioSuitePluginID = AAX_TypeIDNone;
  bool mMultiMonoSupported = true;
  int32_t mLatency = 0;

  AAX_SIPlugComponentSetup() {
    for (int32_t& format : mAuxOutputStemFormats) format = AAX_eStemFormat_Mono;
  }
};

// Fills a record (holding its defaults) for configuration configIdx with the given type identifiers.
void ConfigureComponentSetup(int configIdx, const iplug::IOConfig& config, AAX_CTypeID nativeID,
                             AAX_CTypeID audioSuiteID, AAX_SIPlugComponentSetup& setup);
