// The library's description objects: each forwards to one entry of the host's table and owns the objects it
// makes (descriptors, property maps), so they live until the collection does. Registering thread only.
#pragma once

#include <memory>
#include <vector>

#include "AAX_ICollection.h"

// Pairs the host's table with the handle the host returned for one property map. It owns neither
// of them.
class AAX_CHostPropertyMap final : public AAX_IPropertyMap {
 public:
  AAX_CHostPropertyMap(const AAX_HostInterface* host, AAX_HostHandle handle) : mHost(host), mHandle(handle) {}
  AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) override;
  // Lets the component descriptor that owns this map turn an AAX_IPropertyMap pointer back into
  // the host's handle.
  AAX_HostHandle Handle() const { return mHandle; }

 private:
  // Not owned. Every object in the tree shares the collection's host pointer, which must outlive
  // them all.
  const AAX_HostInterface* mHost;
  AAX_HostHandle mHandle;
};

class AAX_CHostComponentDescriptor final : public AAX_IComponentDescriptor {
 public:
  // A null host is accepted, and then every call returns AAX_ERROR_NULL_OBJECT or nullptr.
  AAX_CHostComponentDescriptor(const AAX_HostInterface* host, AAX_HostHandle handle) : mHost(host), mHandle(handle) {}
  AAX_Result AddAudioIn(AAX_CFieldIndex field) override;
  AAX_Result AddAudioOut(AAX_CFieldIndex field) override;
  AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) override;
  AAX_Result AddClock(AAX_CFieldIndex field) override;
  AAX_Result AddSideChainIn(AAX_CFieldIndex field) override;
  AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType nodeType, const char* name, uint32_t mask) override;
  AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t sizeBytes, int32_t options) override;
  AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs, uint32_t count) override;
  AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize, AAX_EDataInPortType type) override;
  AAX_Result AddAuxOutputStem(int32_t stemFormat, const char* name) override;
  AAX_IPropertyMap* NewPropertyMap() override;
  AAX_Result AddProcessProc_Native(AAX_RenderProc renderProc, AAX_IPropertyMap* properties) override;
  AAX_HostHandle Handle() const { return mHandle; }

 private:
  const AAX_HostInterface* mHost;
  AAX_HostHandle mHandle;
  // The maps are held through unique_ptr, so growing the vector moves only the pointers. The
  // addresses already handed out keep pointing at live maps.
  std::vector<std::unique_ptr<AAX_CHostPropertyMap>> mPropertyMaps;
};

class AAX_CHostEffectDescriptor final : public AAX_IEffectDescriptor {
 public:
  AAX_CHostEffectDescriptor(const AAX_HostInterface* host, AAX_HostHandle handle) : mHost(host), mHandle(handle) {}
  AAX_IComponentDescriptor* NewComponentDescriptor() override;
  AAX_Result AddComponent(AAX_IComponentDescriptor* component) override;
  AAX_Result AddEffectName(const char* name) override;
  AAX_Result AddEffectCategory(uint32_t category) override;
  AAX_Result AddCategoryBypassParameter(uint32_t category, AAX_CParamID paramID) override;
  AAX_Result AddCreationCallback(void* procedure, AAX_CProcPtrID kind) override;
  AAX_HostHandle Handle() const { return mHandle; }

 private:
  const AAX_HostInterface* mHost;
  AAX_HostHandle mHandle;
  // Holds the same unique_ptr ownership for the component descriptors returned by
  // NewComponentDescriptor.
  std::vector<std::unique_ptr<AAX_CHostComponentDescriptor>> mComponents;
};

class AAX_CHostCollection final : public AAX_ICollection {
 public:
  // The host may be null; then every method fails without calling anything.
  explicit AAX_CHostCollection(const AAX_HostInterface* host) : mHost(host) {}
  AAX_IEffectDescriptor* CreateEffectDescriptor() override;
  AAX_Result RegisterEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) override;
  AAX_Result SetVendorName(const char* name) override;
  AAX_Result AddPackageTitle(const char* title) override;
  AAX_Result SetPackageVersionNumber(uint32_t version) override;

 private:
  const AAX_HostInterface* mHost;
  // In AAXRegisterPlugin the collection is a local, so every descriptor pointer dies once
  // DescribeEffects returns. They must not be kept beyond registration.
  std::vector<std::unique_ptr<AAX_CHostEffectDescriptor>> mEffects;
};
