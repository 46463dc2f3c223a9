// Filling the component set-up record for one channel configuration, and the AAX stem format of a bus.
// Registering thread only; the aux-stem names live in storage made once and kept for the module's lifetime.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "AAX_SIPlugComponentSetup.h"
#include "Spanwright2Identity.h"

using spanwright::Identity;

namespace {

// "Output 2", "Output 3", ...: the main output counts as output 1. At most 32 characters each.
const char* AuxOutputStemName(int stemIdx) {
  static const auto names = [] {
    std::array<std::array<char, 33>, iplug::kMaxAuxOutputStems> texts{};
    for (int i = 0; i < iplug::kMaxAuxOutputStems; ++i) std::snprintf(texts[i].data(), texts[i].size(), "Output %i", i + 2);
    return texts;
  }();
  return names[stemIdx].data();
}

const char* MIDINodeName() {
  static const std::string name = std::string(Identity::kPluginName) + " Midi";
  return name.c_str();
}

int32_t StemFormat(int configIdx, iplug::ERoute dir, int busIdx, const iplug::IOConfig& config) {
  return static_cast<int32_t>(iplug::GetAPIBusTypeForChannelIOConfig(configIdx, dir, busIdx, &config, nullptr));
}

}  // namespace

unsigned long long iplug::GetAPIBusTypeForChannelIOConfig(int configIdx, ERoute dir, int busIdx,
                                                          const IOConfig* pConfig,
                                                          WDL_TypedBuf<unsigned long long>* APIBusTypes) {
  (void)configIdx;
  (void)APIBusTypes;
  // A bus that is not there counts as no channels.
  const int nChans = pConfig ? pConfig->NChansOnBusSAFE(dir, busIdx) : 0;
  int32_t format = AAX_eStemFormat_None;
  switch (nChans) {
    case 1: format = AAX_eStemFormat_Mono; break;
    case 2: format = AAX_eStemFormat_Stereo; break;
    case 3: format = AAX_eStemFormat_3Channel; break;
    case 4: format = AAX_eStemFormat_4Channel; break;
    case 5: format = AAX_eStemFormat_5Channel; break;
    case 6: format = AAX_eStemFormat_6Channel; break;
    case 7: format = AAX_eStemFormat_7Channel; break;
    case 8: format = AAX_eStemFormat_8Channel; break;
    case 10: format = AAX_eStemFormat_10Channel; break;
    case 12: format = AAX_eStemFormat_12Channel; break;
    default: break;
  }
  return static_cast<unsigned long long>(static_cast<long long>(format));
}

void ConfigureComponentSetup(int configIdx, const iplug::IOConfig& config, AAX_CTypeID nativeID,
                             AAX_CTypeID audioSuiteID, AAX_SIPlugComponentSetup& setup) {
  setup.mInputStemFormat = StemFormat(configIdx, iplug::kInput, 0, config);
  setup.mOutputStemFormat = StemFormat(configIdx, iplug::kOutput, 0, config);

  // Every output bus after the first is an aux stem. The count is kept as it is so that a layout too large
  // for the record is reported when described; only the slots the record has are filled.
  setup.mNumAuxOutputStems = config.NBuses(iplug::kOutput) - 1;
  const int nSlots = std::min<int>(setup.mNumAuxOutputStems, iplug::kMaxAuxOutputStems);
  for (int i = 0; i < nSlots; ++i) {
    setup.mAuxOutputStemFormats[i] = StemFormat(configIdx, iplug::kOutput, i + 1, config);
    setup.mAuxOutputStemNames[i] = AuxOutputStemName(i);
  }

  setup.mManufacturerID = Identity::kMakerCode;
  setup.mProductID = Identity::kUniqueId;
  setup.mNativePluginID = nativeID;
  setup.mAudioSuitePluginID = audioSuiteID;

  setup.mCanBypass = true;

  // Named and masked for the case they are wanted; this effect takes no MIDI.
  setup.mInputMIDINodeUsed = false;
  setup.mInputMIDINodeName = MIDINodeName();
  setup.mInputMIDINodeMask = 1;
  setup.mOutputMIDINodeUsed = false;
  setup.mOutputMIDINodeName = MIDINodeName();
  setup.mOutputMIDINodeMask = 1;

  setup.mTransportNodeUsed = true;
  setup.mLatency = 0;
}
