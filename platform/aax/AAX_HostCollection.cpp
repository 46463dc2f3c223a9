// Forwarding from the library's description objects to the host's table. Registering thread only.
#include "AAX_HostCollection.h"

namespace {

// Calls a host entry, or reports AAX_ERROR_NULL_OBJECT when there is no host or no such entry.
template <class Entry, class... Args>
AAX_Result Forward(const AAX_HostInterface* host, Entry AAX_HostInterface::*entry, Args... args) {
  // Both checks are needed: a null host pointer cannot be dereferenced, and a host may leave any
  // single entry of its table empty. Reading the entry through a pointer-to-member lets every
  // method below share this one check.
  if (!host || !(host->*entry)) return AAX_ERROR_NULL_OBJECT;
  // The host's context always goes first, ahead of the object's handle when there is one. The
  // arguments are taken by value as the caller typed them, so the casts at the call sites decide
  // which integer types reach the entry.
  return (host->*entry)(host->context, args...);
}

}  // namespace

AAX_Result AAX_CHostPropertyMap::AddProperty(AAX_EProperty property, AAX_CPropertyValue value) {
  // The map forwards its own handle, so the host attaches the property to the map it created for
  // this object. The enum is widened to uint32_t before it crosses into the table.
  return Forward(mHost, &AAX_HostInterface::AddProperty, mHandle, static_cast<uint32_t>(property), value);
}

AAX_Result AAX_CHostComponentDescriptor::AddAudioIn(AAX_CFieldIndex field) {
  return Forward(mHost, &AAX_HostInterface::AddAudioIn, mHandle, field);
}
AAX_Result AAX_CHostComponentDescriptor::AddAudioOut(AAX_CFieldIndex field) {
  return Forward(mHost, &AAX_HostInterface::AddAudioOut, mHandle, field);
}
AAX_Result AAX_CHostComponentDescriptor::AddAudioBufferLength(AAX_CFieldIndex field) {
  return Forward(mHost, &AAX_HostInterface::AddAudioBufferLength, mHandle, field);
}
AAX_Result AAX_CHostComponentDescriptor::AddClock(AAX_CFieldIndex field) {
  return Forward(mHost, &AAX_HostInterface::AddClock, mHandle, field);
}
AAX_Result AAX_CHostComponentDescriptor::AddSideChainIn(AAX_CFieldIndex field) {
  return Forward(mHost, &AAX_HostInterface::AddSideChainIn, mHandle, field);
}
AAX_Result AAX_CHostComponentDescriptor::AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType nodeType,
                                                     const char* name, uint32_t mask) {
  // The node type is passed as an int32_t. The name pointer and mask go to the host unchanged and
  // are not checked here.
  return Forward(mHost, &AAX_HostInterface::AddMIDINode, mHandle, field, static_cast<int32_t>(nodeType), name, mask);
}
AAX_Result AAX_CHostComponentDescriptor::AddPrivateData(AAX_CFieldIndex field, int32_t sizeBytes, int32_t options) {
  return Forward(mHost, &AAX_HostInterface::AddPrivateData, mHandle, field, sizeBytes, options);
}
AAX_Result AAX_CHostComponentDescriptor::AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs,
                                                   uint32_t count) {
  // The meter array and its count are passed as they are; nothing here checks that the count
  // matches the array.
  return Forward(mHost, &AAX_HostInterface::AddMeters, mHandle, field, meterIDs, count);
}
AAX_Result AAX_CHostComponentDescriptor::AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize,
                                                       AAX_EDataInPortType type) {
  return Forward(mHost, &AAX_HostInterface::AddDataInPort, mHandle, field, packetSize, static_cast<int32_t>(type));
}
AAX_Result AAX_CHostComponentDescriptor::AddAuxOutputStem(int32_t stemFormat, const char* name) {
  return Forward(mHost, &AAX_HostInterface::AddAuxOutputStem, mHandle, stemFormat, name);
}

AAX_IPropertyMap* AAX_CHostComponentDescriptor::NewPropertyMap() {
  // With no host or no entry, the caller gets nullptr rather than an error code, because this
  // method returns a pointer.
  if (!mHost || !mHost->NewPropertyMap) return nullptr;
  AAX_HostHandle handle = mHost->NewPropertyMap(mHost->context, mHandle);
  if (!handle) return nullptr;
  // The handle is wrapped and kept in mPropertyMaps, so the pointer returned stays valid until
  // this descriptor is destroyed. Callers must not delete it.
  mPropertyMaps.emplace_back(new AAX_CHostPropertyMap(mHost, handle));
  return mPropertyMaps.back().get();
}

AAX_Result AAX_CHostComponentDescriptor::AddProcessProc_Native(AAX_RenderProc renderProc,
                                                               AAX_IPropertyMap* properties) {
  // Only maps this descriptor made can be handed on: the host knows no other.
  AAX_HostHandle handle = nullptr;
  // A linear scan by address turns the interface pointer back into the host's handle. The scan
  // does not stop at a match, but each map is its own allocation, so at most one entry can match.
  for (const auto& map : mPropertyMaps)
    if (map.get() == properties) handle = map->Handle();
  // A null map is allowed: the handle stays null and the render procedure is forwarded with no
  // properties. A non-null map from elsewhere, such as another descriptor, is rejected before the
  // host sees it.
  if (properties && !handle) return AAX_ERROR_NULL_OBJECT;
  return Forward(mHost, &AAX_HostInterface::AddProcessProc, mHandle, renderProc, handle);
}

AAX_IComponentDescriptor* AAX_CHostEffectDescriptor::NewComponentDescriptor() {
  if (!mHost || !mHost->NewComponentDescriptor) return nullptr;
  AAX_HostHandle handle = mHost->NewComponentDescriptor(mHost->context, mHandle);
  if (!handle) return nullptr;
  // Same pattern as NewPropertyMap: the descriptor is owned here and lives as long as this effect
  // descriptor.
  mComponents.emplace_back(new AAX_CHostComponentDescriptor(mHost, handle));
  return mComponents.back().get();
}

AAX_Result AAX_CHostEffectDescriptor::AddComponent(AAX_IComponentDescriptor* component) {
  AAX_HostHandle handle = nullptr;
  for (const auto& c : mComponents)
    if (c.get() == component) handle = c->Handle();
  // Unlike AddProcessProc_Native, a null component also fails, since its handle stays null. A
  // component made by a different effect descriptor is rejected too.
  if (!handle) return AAX_ERROR_NULL_OBJECT;
  return Forward(mHost, &AAX_HostInterface::AddComponent, mHandle, handle);
}
AAX_Result AAX_CHostEffectDescriptor::AddEffectName(const char* name) {
  return Forward(mHost, &AAX_HostInterface::AddName, mHandle, name);
}
AAX_Result AAX_CHostEffectDescriptor::AddEffectCategory(uint32_t category) {
  return Forward(mHost, &AAX_HostInterface::AddCategory, mHandle, category);
}
AAX_Result AAX_CHostEffectDescriptor::AddCategoryBypassParameter(uint32_t category, AAX_CParamID paramID) {
  (void)category;
  (void)paramID;
  return AAX_ERROR_UNIMPLEMENTED;  // the host table has no entry for per-category bypass
}
AAX_Result AAX_CHostEffectDescriptor::AddCreationCallback(void* procedure, AAX_CProcPtrID kind) {
  // The procedure is passed through as an untyped pointer, and its kind is widened to uint32_t.
  return Forward(mHost, &AAX_HostInterface::AddProcPtr, mHandle, procedure, static_cast<uint32_t>(kind));
}

AAX_IEffectDescriptor* AAX_CHostCollection::CreateEffectDescriptor() {
  if (!mHost || !mHost->NewEffectDescriptor) return nullptr;
  AAX_HostHandle handle = mHost->NewEffectDescriptor(mHost->context);
  if (!handle) return nullptr;
  // Owned by mEffects, so the descriptor and everything it made are destroyed together with the
  // collection.
  mEffects.emplace_back(new AAX_CHostEffectDescriptor(mHost, handle));
  return mEffects.back().get();
}

AAX_Result AAX_CHostCollection::RegisterEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) {
  AAX_HostHandle handle = nullptr;
  for (const auto& e : mEffects)
    if (e.get() == descriptor) handle = e->Handle();
  // Only descriptors made by this collection's CreateEffectDescriptor can be registered; null and
  // foreign pointers return AAX_ERROR_NULL_OBJECT.
  if (!handle) return AAX_ERROR_NULL_OBJECT;
  // The collection has no handle of its own, so its entries receive only the context and their
  // arguments.
  return Forward(mHost, &AAX_HostInterface::RegisterEffect, effectID, handle);
}
AAX_Result AAX_CHostCollection::SetVendorName(const char* name) {
  return Forward(mHost, &AAX_HostInterface::SetVendorName, name);
}
AAX_Result AAX_CHostCollection::AddPackageTitle(const char* title) {
  return Forward(mHost, &AAX_HostInterface::AddPackageTitle, title);
}
AAX_Result AAX_CHostCollection::SetPackageVersionNumber(uint32_t version) {
  return Forward(mHost, &AAX_HostInterface::SetPackageVersionNumber, version);
}
