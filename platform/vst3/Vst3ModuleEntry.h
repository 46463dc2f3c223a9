// The exported entry points of a Linux VST3 module and the initialisation hooks a plug-in supplies.
// Hosts call the entries on their main thread.
#pragma once

#include "Vst3Interfaces.h"

#define SMTG_EXPORT_SYMBOL __attribute__((visibility("default")))

// Supplied by the plug-in: run on the first module entry and the last module exit; false refuses the entry.
bool InitModule();
bool DeinitModule();

extern "C" {
// The module's class factory; each call hands the caller one reference. Supplied by the plug-in.
SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* GetPluginFactory();
// Linux hosts: after loading / before unloading; the argument is the handle the loader returned.
SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle);
SMTG_EXPORT_SYMBOL bool ModuleExit();
// The same pair under the names macOS hosts use, for hosts and tools that look for them.
SMTG_EXPORT_SYMBOL bool bundleEntry(void* bundleRef);
SMTG_EXPORT_SYMBOL bool bundleExit();
}
