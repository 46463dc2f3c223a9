/* The host side of the AAX library, as a plain C interface.
 *
 * No AAX host runs here, so the library does not talk to one through the host's own object model. Instead the
 * host hands the library a table of C function pointers (AAX_HostInterface) and an opaque context pointer that
 * is passed back on every call. The library's collection, effect descriptor, component descriptor and property
 * map objects (AAX_ICollection.h) forward each operation to one entry of this table, naming the host-side
 * object by the opaque handle the host returned when it was made. An entry the host leaves null makes the
 * forwarding operation return AAX_ERROR_NULL_OBJECT (-20004) without calling anything.
 *
 * Instances are made through the creation procedures the plug-in registers with AddProcPtr: procedure kind 0
 * (AAX_CreateEffectParametersProc) returns an AAX_IEffectParameters*, kind 1 (AAX_CreateEffectGUIProc) an
 * AAX_IEffectGUI*; both are abstract C++ interfaces (AAX_IEffectParameters.h) the host releases with delete.
 * The effect parameters object talks back to the host through AAX_HostController, handed to Initialize.
 *
 * Rendering: the host keeps one context per instance, an array of pointers indexed by field number (one slot
 * for each field the component declared, numbered from 0); it fills the audio, buffer-length, node and
 * private-data fields (the last through the effect parameters' ResetFieldData) and calls the component's
 * render procedure with a list of such contexts.
 *
 * Threads: registration, the trace sink and assertion reports run on the thread that calls the ACF entry
 * points; the controller's entries may be called from the thread of the call that caused them (latency
 * reports can come from the render call).
 */
#ifndef AAX_HOST_H
#define AAX_HOST_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* AAX_HostHandle; /* opaque host-side object */

/* Render procedure: contexts from inInstancesBegin up to (not including) inInstancesEnd. */
typedef void (*AAX_RenderProc)(void* const inInstancesBegin[], const void* inInstancesEnd);

typedef struct AAX_HostInterface {
  void* context; /* passed back as the first argument of every entry */

  /* Trace sink: one finished line of diagnostic text. */
  void (*Trace)(void* context, int32_t priority, const char* text);
  /* A failed check inside the plug-in or library: source file, line, the check's text, flags. */
  void (*AssertionFailure)(void* context, const char* file, int32_t line, const char* expression, int32_t flags);

  /* Collection */
  AAX_HostHandle (*NewEffectDescriptor)(void* context); /* null: no descriptor */
  int32_t (*RegisterEffect)(void* context, const char* effectID, AAX_HostHandle effect);
  int32_t (*SetVendorName)(void* context, const char* name);
  int32_t (*AddPackageTitle)(void* context, const char* title);
  int32_t (*SetPackageVersionNumber)(void* context, uint32_t version);

  /* Effect descriptor */
  AAX_HostHandle (*NewComponentDescriptor)(void* context, AAX_HostHandle effect); /* null: none */
  int32_t (*AddComponent)(void* context, AAX_HostHandle effect, AAX_HostHandle component);
  int32_t (*AddName)(void* context, AAX_HostHandle effect, const char* name);
  int32_t (*AddCategory)(void* context, AAX_HostHandle effect, uint32_t category);
  int32_t (*AddProcPtr)(void* context, AAX_HostHandle effect, void* procPtr, uint32_t procID);

  /* Component descriptor: each entry declares one field of the render context. */
  int32_t (*AddAudioIn)(void* context, AAX_HostHandle component, int32_t field);
  int32_t (*AddAudioOut)(void* context, AAX_HostHandle component, int32_t field);
  int32_t (*AddAudioBufferLength)(void* context, AAX_HostHandle component, int32_t field);
  int32_t (*AddClock)(void* context, AAX_HostHandle component, int32_t field);
  int32_t (*AddSideChainIn)(void* context, AAX_HostHandle component, int32_t field);
  int32_t (*AddMIDINode)(void* context, AAX_HostHandle component, int32_t field, int32_t nodeType,
                         const char* name, uint32_t mask);
  int32_t (*AddPrivateData)(void* context, AAX_HostHandle component, int32_t field, int32_t size, int32_t options);
  int32_t (*AddMeters)(void* context, AAX_HostHandle component, int32_t field, const uint32_t* meterIDs,
                       uint32_t count);
  int32_t (*AddDataInPort)(void* context, AAX_HostHandle component, int32_t field, uint32_t packetSize,
                           int32_t portType);
  int32_t (*AddAuxOutputStem)(void* context, AAX_HostHandle component, int32_t stemFormat, const char* name);
  AAX_HostHandle (*NewPropertyMap)(void* context, AAX_HostHandle component); /* null: none */
  int32_t (*AddProcessProc)(void* context, AAX_HostHandle component, AAX_RenderProc renderProc,
                            AAX_HostHandle properties);

  /* Property map */
  int32_t (*AddProperty)(void* context, AAX_HostHandle properties, uint32_t property, int32_t value);
} AAX_HostInterface;

/* What an instance may ask of its host after Initialize. Any entry may be null. */
typedef struct AAX_HostController {
  void* context;
  int32_t (*GetSampleRate)(void* context, double* sampleRate);
  int32_t (*SetSignalLatency)(void* context, int32_t samples);
  /* An edit made in the plug-in's own editor: begin, value (normalised), end. */
  int32_t (*TouchParameter)(void* context, const char* paramID);
  int32_t (*SetParameterNormalizedValue)(void* context, const char* paramID, double value);
  int32_t (*ReleaseParameter)(void* context, const char* paramID);
} AAX_HostController;

/* Entry points the library exports. Results: 0 success, negative AAX error codes. */
int32_t ACFRegisterPlugin(const AAX_HostInterface* host, void** outPluginDefinition);
int32_t ACFRegisterComponent(const AAX_HostInterface* host, uint32_t index, void** outComponentDefinition);
int32_t ACFGetClassFactory(const AAX_HostInterface* host, const void* classID, const void* interfaceID,
                           void** outFactory);
int32_t ACFCanUnloadNow(const AAX_HostInterface* host); /* 0: nothing alive, 1: objects still alive */
int32_t ACFStartup(const AAX_HostInterface* host);
int32_t ACFShutdown(const AAX_HostInterface* host);
int32_t ACFGetSDKVersion(uint64_t* outVersion);

typedef int32_t (*ACFRegisterPluginProc)(const AAX_HostInterface*, void**);
typedef int32_t (*ACFRegisterComponentProc)(const AAX_HostInterface*, uint32_t, void**);
typedef int32_t (*ACFGetClassFactoryProc)(const AAX_HostInterface*, const void*, const void*, void**);
typedef int32_t (*ACFCanUnloadNowProc)(const AAX_HostInterface*);
typedef int32_t (*ACFStartupProc)(const AAX_HostInterface*);
typedef int32_t (*ACFShutdownProc)(const AAX_HostInterface*);
typedef int32_t (*ACFGetSDKVersionProc)(uint64_t*);

#ifdef __cplusplus
}
#endif

#endif
