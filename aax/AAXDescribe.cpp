// DescribeEffects: names, category, one component per channel configuration, the two creation procedures,
// then registration under the effect identifier with the package's vendor and version. Registering thread only;
// keeps no state between calls.
#include "AAXDescribe.h"

#include <memory>
#include <string>

#include "AAX_Library.h"
#include "AAX_SIPlugComponentSetup.h"
#include "IPlugAAX.h"
#include "IPlugAAX_GUI.h"
#include "Spanwright2Identity.h"

using spanwright::Identity;

namespace {

constexpr const char* kReportSource = "IPlugAAX_Describe";
constexpr int32_t kReportFlags = 1;
constexpr uint32_t kCategory = AAX_ePlugInCategory_SoundField;

// One type identifier per described component, in description order.
constexpr AAX_CTypeID kNativeIDs[] = {AAX_FourCC('I', 'E', 'F', '1')};
constexpr AAX_CTypeID kAudioSuiteIDs[] = {AAX_FourCC('I', 'E', 'A', '1')};
constexpr int kNumTypeIDs = static_cast<int>(sizeof kNativeIDs / sizeof kNativeIDs[0]);
static_assert(sizeof kNativeIDs == sizeof kAudioSuiteIDs, "the two identifier lists go in pairs");

void ReportFailed(int32_t line) { ReportAssertionFailure(kReportSource, line, "err == AAX_SUCCESS", kReportFlags); }

// The parsed configurations are the call's own; they go when it ends, also on the way out of an exception.
struct ConfigList {
  WDL_PtrList<iplug::IOConfig> list;
  ~ConfigList() { list.Empty(true); }
};

}  // namespace

namespace spanwright {

const char* EffectNameList() {
  static const std::string names = std::string(Identity::kPluginName) + "\n" + Identity::kPluginName;
  return names.c_str();
}

AAX_Result AddEffectNames(const char* nameList, AAX_IEffectDescriptor* desc, AAX_ICollection* collection) {
  AAX_Result err = AAX_SUCCESS;
  const char* p = nameList;
  while (p && *p) {
    const char* end = p;
    while (*end && *end != '\n') ++end;
    if (end == p) break;  // an empty line ends the list
    const std::string name(p, end);
    err |= desc->AddEffectName(name.c_str());
    collection->AddPackageTitle(name.c_str());
    if (*end != '\n') break;
    p = end + 1;
  }
  return err;
}

}  // namespace spanwright

AAX_Result DescribeEffects(AAX_ICollection* collection) {
  AAX_IEffectDescriptor* desc = collection ? collection->CreateEffectDescriptor() : nullptr;
  if (!desc) return AAX_ERROR_NULL_OBJECT;

  AAX_Result err = spanwright::AddEffectNames(spanwright::EffectNameList(), desc, collection);
  err |= desc->AddEffectCategory(kCategory);

  ConfigList configs;
  int maxNInChans = 0, maxNOutChans = 0, maxNInBuses = 0, maxNOutBuses = 0;
  const int nConfigs = iplug::IPlugProcessor::ParseChannelIOStr(Identity::kChannelIO, configs.list, maxNInChans,
                                                               maxNOutChans, maxNInBuses, maxNOutBuses);

  if (maxNInBuses <= 1) {
    for (int i = 0; i < nConfigs; ++i) {
      // A configuration without its own pair of type identifiers cannot be told apart by the host.
      if (i >= kNumTypeIDs) {
        ReportAssertionFailure(kReportSource, __LINE__, "i < kNumTypeIDs", kReportFlags);
        break;
      }
      AAX_SIPlugComponentSetup setup;
      ConfigureComponentSetup(i, *configs.list.Get(i), kNativeIDs[i], kAudioSuiteIDs[i], setup);
      err |= iplug::AAX_CIPlugParameters::DescribeComponent(desc, setup);
      if (err != AAX_SUCCESS) ReportFailed(__LINE__);
    }
  } else {
    // Layouts with a side chain: only configurations with exactly one input bus become components.
    int nDescribed = 0;
    for (int j = 0; j < nConfigs; ++j) {
      const iplug::IOConfig* config = configs.list.Get(j);
      if (config->NBuses(iplug::kInput) != 1) continue;
      if (nDescribed >= kNumTypeIDs) {
        ReportAssertionFailure(kReportSource, __LINE__, "nDescribed < kNumTypeIDs", kReportFlags);
        break;
      }
      AAX_SIPlugComponentSetup setup;
      ConfigureComponentSetup(j, *config, kNativeIDs[nDescribed], kAudioSuiteIDs[nDescribed], setup);
      setup.mSideChainInput = true;
      err |= iplug::AAX_CIPlugParameters::DescribeComponent(desc, setup);
      if (err != AAX_SUCCESS) ReportFailed(__LINE__);
      ++nDescribed;
    }
  }

  err |= desc->AddCreationCallback(reinterpret_cast<void*>(&iplug::IPlugAAX::CreateEffectParameters),
                                   kAAX_ProcPtrID_Create_EffectParameters);
  err |= desc->AddCreationCallback(reinterpret_cast<void*>(&iplug::AAX_CEffectGUI_IPLUG::CreateEffectGUI),
                                   kAAX_ProcPtrID_Create_EffectGUI);

  if (err != AAX_SUCCESS) {
    ReportFailed(__LINE__);
  } else {
    err = collection->RegisterEffect(Identity::kAaxEffectId, desc);
    if (err != AAX_SUCCESS) ReportFailed(__LINE__);
  }

  collection->SetVendorName(Identity::kMakerCodeText);
  collection->SetPackageVersionNumber(Identity::kVendorVersion);
  return err;
}
