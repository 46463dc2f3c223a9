// Module entry and exit: a counter shared by both spellings of the pair, so that the plug-in's hooks run on
// the first entry and the last exit however often and in whatever mix hosts call them. Any thread.
#include "Vst3ModuleEntry.h"

#include <atomic>

namespace {

std::atomic<int> gModuleEntries{0};

bool Enter() {
  if (gModuleEntries.fetch_add(1) == 0 && !InitModule()) {
    gModuleEntries.fetch_sub(1);
    return false;
  }
  return true;
}

bool Exit() {
  int entries = gModuleEntries.load();
  do {
    if (entries <= 0) return false;  // an exit without a matching entry
  } while (!gModuleEntries.compare_exchange_weak(entries, entries - 1));
  return entries == 1 ? DeinitModule() : true;
}

}  // namespace

extern "C" {

bool ModuleEntry(void* sharedLibraryHandle) {
  (void)sharedLibraryHandle;
  return Enter();
}

bool ModuleExit() { return Exit(); }

bool bundleEntry(void* bundleRef) {
  (void)bundleRef;
  return Enter();
}

bool bundleExit() { return Exit(); }

}  // extern "C"
