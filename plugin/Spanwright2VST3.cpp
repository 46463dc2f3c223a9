// The VST3 module's registration: the class factory with its one class, the creation function and the
// module hooks. Hosts call the entries on their main thread; GetPluginFactory, the factory's release and
// createInstance may come from any host thread.
#include <exception>
#include <mutex>

#include "CPluginFactory.h"
#include "FUID.h"
#include "Spanwright2Identity.h"
#include "Spanwright2MakePlug.h"
#include "Vst3ModuleEntry.h"

using namespace Steinberg;
using spanwright::Identity;

namespace {

// Words of the class identifier that are this product's alone; the maker code and unique identifier follow.
constexpr uint32 kClassIdWord1 = 0xF2AEE70D;
constexpr uint32 kClassIdWord2 = 0x00DE4F4E;

constexpr const char* kVendorUrl = "https://www.ombrelune.com";
constexpr const char* kVendorEmail = "support@ombrelune.com";
constexpr const char* kCategory = "Audio Module Class";
constexpr const char* kSubCategories = "Fx|Spatial";
constexpr const char* kSdkVersion = "VST 3.7.2";

// The host receives the object as its audio processor; the factory then asks it for what the host wants.
FUnknown* createInstance(void* /*context*/) {
  return static_cast<Vst::IAudioProcessor*>(iplug::MakePlug(iplug::InstanceInfo()));
}

void LayWord(TUID cid, int at, uint32 word) {
  for (int i = 0; i < 4; ++i) cid[at + i] = static_cast<char8>(static_cast<uint8>(word >> (24 - 8 * i)));
}

PClassInfo2 MakeComponentClass() {
  const FUID uid(kClassIdWord1, kClassIdWord2, Identity::kMakerCode, Identity::kUniqueId);
  TUID cid;
  LayWord(cid, 0, uid.getLong1());
  LayWord(cid, 4, uid.getLong2());
  LayWord(cid, 8, uid.getLong3());
  LayWord(cid, 12, uid.getLong4());
  return PClassInfo2(cid, PClassInfo::kManyInstances, kCategory, Identity::kPluginName, kSimpleModeSupported,
                     kSubCategories, nullptr, Identity::kVersionText, kSdkVersion);
}

}  // namespace

bool InitModule() { return true; }
bool DeinitModule() { return true; }

IPluginFactory* GetPluginFactory() {
  // Under the factory lock: concurrent first calls make one factory only, and a reference is never added to a
  // factory whose last release is under way on another thread (that release clears gPluginFactory first).
  std::lock_guard<std::mutex> lock(FactoryLock());
  if (gPluginFactory) {
    gPluginFactory->addRef();
    return gPluginFactory;
  }
  // No failure may cross into the host: without memory the host simply finds no factory. The factory becomes
  // the module's only once it is complete; until then this call holds its one reference alone.
  CPluginFactory* factory = nullptr;
  try {
    static const PFactoryInfo factoryInfo(Identity::kMakerName, kVendorUrl, kVendorEmail, PFactoryInfo::kUnicode);
    factory = new CPluginFactory(factoryInfo);
    static const PClassInfo2 componentClass = MakeComponentClass();
    factory->registerClass(&componentClass, createInstance, nullptr);
  } catch (...) {
    delete factory;
    return nullptr;
  }
  gPluginFactory = factory;
  return gPluginFactory;
}
