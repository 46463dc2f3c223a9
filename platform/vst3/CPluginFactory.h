// The module's class factory: describes the classes a VST3 module offers and creates their instances.
// Reference counts are atomic; registration happens on the thread that builds the factory, before the host
// sees it. createInstance may be called from any host thread.
#pragma once

#include <atomic>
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

  // FUnknown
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

// The module's one factory while it exists; null before the first and after the last reference.
extern CPluginFactory* gPluginFactory;

}  // namespace Steinberg
