// The module's class factory: describes the classes a VST3 module offers and creates their instances.
// Reference counts are atomic; registration happens on the thread that builds the factory, before the host
// sees it. createInstance may be called from any host thread. The module's one factory is handed out and
// destroyed under the module's factory lock, so that a host asking for it on one thread while releasing its
// last reference on another never gets a factory that is being destroyed.
#pragma once

#include <atomic>
#include <mutex>
#include <vector>

#include "Vst3Interfaces.h"

namespace Steinberg {

class CPluginFactory : public IPluginFactory3 {
 public:
  // Makes the class's object; returns it holding one reference (the creation reference), or null.
  using CreateFunc = FUnknown* (*)(void* context);

  // Copies the factory information; starts with one reference.
  explicit CPluginFactory(const PFactoryInfo& info);
  virtual ~CPluginFactory();
  CPluginFactory(const CPluginFactory&) = delete;
  CPluginFactory& operator=(const CPluginFactory&) = delete;

  // Copies the class information (keeping a Unicode copy) with its creation function and context. Refuses a
  // null record or function, and a list that cannot grow.
  bool registerClass(const PClassInfo2* info, CreateFunc createFunc, void* context = nullptr);
  bool isClassRegistered(const InterfaceId& cid) const;

  // FUnknown. A release that may drop the last reference takes the module's factory lock, checks the count
  // again under it and, at zero, forgets the module's factory before destroying this one.
  tresult queryInterface(const TUID iid, void** obj) override;
  uint32 addRef() override;
  uint32 release() override;

  // IPluginFactory
  tresult getFactoryInfo(PFactoryInfo* info) override;
  int32 countClasses() override;
  tresult getClassInfo(int32 index, PClassInfo* info) override;
  tresult createInstance(FIDString cid, FIDString iid, void** obj) override;
  // IPluginFactory2
  tresult getClassInfo2(int32 index, PClassInfo2* info) override;
  // IPluginFactory3
  tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override;
  tresult setHostContext(FUnknown* context) override;

 private:
  struct ClassEntry {
    PClassInfo2 info8;
    PClassInfoW info16;
    CreateFunc createFunc;
    void* context;
  };

  std::atomic<uint32> mRefCount{1};
  PFactoryInfo mFactoryInfo;
  std::vector<ClassEntry> mClasses;
};

// The module's one factory while it exists; null before the first and after the last reference. Read and
// written only under FactoryLock().
extern CPluginFactory* gPluginFactory;

// The module's factory lock: held while the module's factory is handed out (a reference added to it, or a new
// one made) and while its last reference is dropped.
std::mutex& FactoryLock();

}  // namespace Steinberg
