// Class factory and the factory / class description records. Threads as in CPluginFactory.h.
#include "CPluginFactory.h"

#include <algorithm>
#include <new>

#include "Vst3Strings.h"

namespace Steinberg {

CPluginFactory* gPluginFactory = nullptr;

namespace {
// Constant-initialised, so it exists before any host call and outlives every factory.
std::mutex gFactoryLock;
}  // namespace

std::mutex& FactoryLock() { return gFactoryLock; }

PFactoryInfo::PFactoryInfo(const char8* vendorText, const char8* urlText, const char8* emailText,
                           int32 factoryFlags) {
  std::memset(this, 0, sizeof *this);
  CopyAscii(vendor, kNameSize, vendorText);
  CopyAscii(url, kURLSize, urlText);
  CopyAscii(email, kEmailSize, emailText);
  flags = factoryFlags;
}

PClassInfo2::PClassInfo2(const TUID classId, int32 classCardinality, const char8* categoryText,
                         const char8* nameText, int32 flags, const char8* subCategoriesText, const char8* vendorText,
                         const char8* versionText, const char8* sdkVersionText) {
  std::memset(this, 0, sizeof *this);
  std::memcpy(cid, classId, sizeof(TUID));
  cardinality = classCardinality;
  CopyAscii(category, kCategorySize, categoryText);
  CopyAscii(name, kNameSize, nameText);
  classFlags = static_cast<uint32>(flags);
  CopyAscii(subCategories, kSubCategoriesSize, subCategoriesText);
  CopyAscii(vendor, kVendorSize, vendorText);
  CopyAscii(version, kVersionSize, versionText);
  CopyAscii(sdkVersion, kVersionSize, sdkVersionText);
}

PClassInfoW::PClassInfoW(const PClassInfo2& info) {
  std::memset(this, 0, sizeof *this);
  std::memcpy(cid, info.cid, sizeof(TUID));
  cardinality = info.cardinality;
  std::memcpy(category, info.category, sizeof category);
  CopyUtf8ToUtf16(name, kNameSize, std::string(info.name, strnlen(info.name, sizeof info.name)).c_str());
  classFlags = info.classFlags;
  std::memcpy(subCategories, info.subCategories, sizeof subCategories);
  CopyUtf8ToUtf16(vendor, kVendorSize, std::string(info.vendor, strnlen(info.vendor, sizeof info.vendor)).c_str());
  CopyUtf8ToUtf16(version, kVersionSize,
                  std::string(info.version, strnlen(info.version, sizeof info.version)).c_str());
  CopyUtf8ToUtf16(sdkVersion, kVersionSize,
                  std::string(info.sdkVersion, strnlen(info.sdkVersion, sizeof info.sdkVersion)).c_str());
}

CPluginFactory::CPluginFactory(const PFactoryInfo& info) : mFactoryInfo(info) {}

CPluginFactory::~CPluginFactory() = default;

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunc createFunc, void* context) {
  if (!info || !createFunc) return false;
  try {
    mClasses.push_back(ClassEntry{*info, PClassInfoW(*info), createFunc, context});
  } catch (...) {
    return false;
  }
  return true;
}

bool CPluginFactory::isClassRegistered(const InterfaceId& cid) const {
  return std::any_of(mClasses.begin(), mClasses.end(),
                     [&](const ClassEntry& entry) { return IdEquals(entry.info8.cid, cid); });
}

tresult CPluginFactory::queryInterface(const TUID iid, void** obj) {
  if (!obj) return kInvalidArgument;
  if (IdEquals(iid, FUnknown::iid) || IdEquals(iid, IPluginFactory::iid) || IdEquals(iid, IPluginFactory2::iid) ||
      IdEquals(iid, IPluginFactory3::iid)) {
    addRef();
    *obj = static_cast<IPluginFactory3*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 CPluginFactory::addRef() { return mRefCount.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32 CPluginFactory::release() {
  // While other references remain, dropping one needs no lock.
  uint32 count = mRefCount.load(std::memory_order_relaxed);
  while (count > 1)
    if (mRefCount.compare_exchange_weak(count, count - 1, std::memory_order_release, std::memory_order_relaxed))
      return count - 1;
  // This may be the last one. Under the lock no new reference can be handed out, but one may have been just
  // before it was taken: only a count that reaches zero here ends the factory.
  {
    std::lock_guard<std::mutex> lock(FactoryLock());
    const uint32 remaining = mRefCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining != 0) return remaining;
    // A factory made again after this one's last release must not be forgotten here.
    if (gPluginFactory == this) gPluginFactory = nullptr;
  }
  delete this;
  return 0;
}

tresult CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
  if (!info) return kInvalidArgument;
  *info = mFactoryInfo;
  return kResultOk;
}

int32 CPluginFactory::countClasses() { return static_cast<int32>(mClasses.size()); }

tresult CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
  if (!info) return kInvalidArgument;
  if (index < 0 || index >= countClasses()) return kInvalidArgument;
  const PClassInfo2& src = mClasses[index].info8;
  std::memset(info, 0, sizeof *info);
  std::memcpy(info->cid, src.cid, sizeof(TUID));
  info->cardinality = src.cardinality;
  std::memcpy(info->category, src.category, sizeof info->category);
  std::memcpy(info->name, src.name, sizeof info->name);
  return kResultOk;
}

tresult CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
  if (!info) return kInvalidArgument;
  if (index < 0 || index >= countClasses()) return kInvalidArgument;
  *info = mClasses[index].info8;
  return kResultOk;
}

tresult CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
  if (!info) return kInvalidArgument;
  if (index < 0 || index >= countClasses()) return kInvalidArgument;
  *info = mClasses[index].info16;
  return kResultOk;
}

tresult CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
  if (!obj) return kInvalidArgument;
  *obj = nullptr;
  if (!cid || !iid) return kInvalidArgument;
  for (const ClassEntry& entry : mClasses) {
    if (std::memcmp(entry.info8.cid, cid, sizeof(TUID)) != 0) continue;
    // No failure may cross into the host: a construction that throws is reported as a result code.
    FUnknown* instance = nullptr;
    try {
      instance = entry.createFunc(entry.context);
    } catch (const std::bad_alloc&) {
      return kOutOfMemory;
    } catch (...) {
      return kInternalError;
    }
    if (!instance) return kOutOfMemory;
    const tresult result = instance->queryInterface(iid, obj);
    instance->release();  // the creation reference; a failed query therefore destroys the object
    if (result != kResultOk) *obj = nullptr;
    return result;
  }
  return kNoInterface;
}

tresult CPluginFactory::setHostContext(FUnknown* context) {
  (void)context;  // nothing here needs the host's services
  return kResultOk;
}

}  // namespace Steinberg
