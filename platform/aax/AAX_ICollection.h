// The description interfaces an effect fills when a host registers the plug-in: the collection, effect and
// component descriptors and property maps. The library's implementations (AAX_HostCollection.h) forward each
// call to the host's table. Used only during registration, on the registering thread.
#pragma once

#include "AAX.h"
#include "AAX_Host.h"

class AAX_IPropertyMap {
 public:
  virtual ~AAX_IPropertyMap() = default;
  virtual AAX_Result AddProperty(AAX_EProperty property, AAX_CPropertyValue value) = 0;
};

class AAX_IComponentDescriptor {
 public:
  virtual ~AAX_IComponentDescriptor() = default;
  virtual AAX_Result AddAudioIn(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAudioOut(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddAudioBufferLength(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddClock(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddSideChainIn(AAX_CFieldIndex field) = 0;
  virtual AAX_Result AddMIDINode(AAX_CFieldIndex field, AAX_EMIDINodeType nodeType, const char* name,
                                 uint32_t mask) = 0;
  virtual AAX_Result AddPrivateData(AAX_CFieldIndex field, int32_t sizeBytes, int32_t options) = 0;
  virtual AAX_Result AddMeters(AAX_CFieldIndex field, const AAX_CTypeID* meterIDs, uint32_t count) = 0;
  virtual AAX_Result AddDataInPort(AAX_CFieldIndex field, uint32_t packetSize, AAX_EDataInPortType type) = 0;
  virtual AAX_Result AddAuxOutputStem(int32_t stemFormat, const char* name) = 0;
  // A new property map owned by this descriptor, or none.
  virtual AAX_IPropertyMap* NewPropertyMap() = 0;
  virtual AAX_Result AddProcessProc_Native(AAX_RenderProc renderProc, AAX_IPropertyMap* properties) = 0;
};

class AAX_IEffectDescriptor {
 public:
  virtual ~AAX_IEffectDescriptor() = default;
  // A new component descriptor owned by this descriptor, or none.
  virtual AAX_IComponentDescriptor* NewComponentDescriptor() = 0;
  virtual AAX_Result AddComponent(AAX_IComponentDescriptor* component) = 0;
  virtual AAX_Result AddEffectName(const char* name) = 0;
  virtual AAX_Result AddEffectCategory(uint32_t category) = 0;
  virtual AAX_Result AddCategoryBypassParameter(uint32_t category, AAX_CParamID paramID) = 0;
  virtual AAX_Result AddCreationCallback(void* procedure, AAX_CProcPtrID kind) = 0;
};

class AAX_ICollection {
 public:
  virtual ~AAX_ICollection() = default;
  // A new effect descriptor, kept and owned by the collection; none when the host gives none.
  virtual AAX_IEffectDescriptor* CreateEffectDescriptor() = 0;
  virtual AAX_Result RegisterEffect(const char* effectID, AAX_IEffectDescriptor* descriptor) = 0;
  virtual AAX_Result SetVendorName(const char* name) = 0;
  virtual AAX_Result AddPackageTitle(const char* title) = 0;
  virtual AAX_Result SetPackageVersionNumber(uint32_t version) = 0;
};
