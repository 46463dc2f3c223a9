// Lookups in the module's resource table. Read-only data: any thread.
#include "AAX_Resources.h"

#include <dlfcn.h>

#include <cctype>
#include <cstring>
#include <vector>

#include "AAX_Library.h"
#include "IPlugPaths.h"

namespace AAX {

namespace {

// Compares the first aLength bytes of a with the whole of b, ignoring case, so a need not be
// nul-terminated; FindResourceNoCase relies on this to pass a stored name with its quotes trimmed.
// The length test comes first, so the loop never reads past the end of b.
bool EqualNoCase(const char* a, size_t aLength, const char* b) {
  if (std::strlen(b) != aLength) return false;
  for (size_t i = 0; i < aLength; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A null handle is refused even if ModuleHandle() also returns null.
bool IsThisModule(void* module) { return module && module == ModuleHandle(); }

// The editor's resource lookup (iplug::LocateResource) finds the table under the module handle that the
// graphics contexts are given: the same base address that ModuleHandle() reports.
void* OwnModuleBase() {
  Dl_info info;
  // Asking dladdr about a function in this module yields the base address of the shared object
  // that holds it. If dladdr fails, the result is null and nothing is registered.
  return dladdr(reinterpret_cast<void*>(&OwnModuleBase), &info) ? info.dli_fbase : nullptr;
}

// Runs when the shared object is loaded. It copies each table entry into the framework's record,
// field for field and in table order, then registers the records under the module's base address.
__attribute__((constructor)) void RegisterTableWithFramework() {
  void* module = OwnModuleBase();
  if (!module) return;
  std::vector<iplug::EmbeddedResource> table;
  for (int i = 0; i < kNumModuleResources; ++i) {
    const ResourceEntry& e = kModuleResources[i];
    table.push_back({e.type, e.name, e.data, e.size});
  }
  iplug::RegisterEmbeddedResources(module, table.data(), static_cast<int>(table.size()));
}

// Runs at unload and drops the registration under the same base address that the constructor used.
__attribute__((destructor)) void UnregisterTableWithFramework() { iplug::UnregisterEmbeddedResources(OwnModuleBase()); }

}  // namespace

bool EnumerateResourceNames(void* module, const char* type, const std::function<bool(const char*)>& visit) {
  // False only for a foreign handle or a null type; a type with no entries still returns true.
  if (!IsThisModule(module) || !type) return false;
  for (int i = 0; i < kNumModuleResources; ++i) {
    const ResourceEntry& entry = kModuleResources[i];
    // Entries of other types are skipped. The first false returned by visit ends the walk.
    if (EqualNoCase(type, std::strlen(type), entry.type) && !visit(entry.name)) break;
  }
  return true;
}

const ResourceEntry* FindResourceNoCase(void* module, const char* type, const char* name) {
  if (!IsThisModule(module) || !type || !name) return nullptr;
  for (int i = 0; i < kNumModuleResources; ++i) {
    const ResourceEntry& entry = kModuleResources[i];
    if (!EqualNoCase(type, std::strlen(type), entry.type)) continue;
    // Names are stored between double quotes, which the comparison leaves out.
    const char* stored = entry.name;
    size_t length = std::strlen(stored);
    // Trims only when both ends are quotes. For example, "\"KNOB.PNG\"" has length 10, so stored
    // moves to K and the length becomes 8. The length >= 2 test keeps a lone quote from being
    // trimmed.
    if (length >= 2 && stored[0] == '"' && stored[length - 1] == '"') {
      ++stored;
      length -= 2;
    }
    if (EqualNoCase(stored, length, name)) return &entry;
  }
  return nullptr;
}

const ResourceEntry* FindResource(void* module, const char* type, const char* quotedName) {
  if (!IsThisModule(module) || !type || !quotedName) return nullptr;
  for (int i = 0; i < kNumModuleResources; ++i) {
    const ResourceEntry& entry = kModuleResources[i];
    // The type still matches without regard to case, but the name must match byte for byte, quotes
    // included. The first match wins.
    if (EqualNoCase(type, std::strlen(type), entry.type) && std::strcmp(entry.name, quotedName) == 0) return &entry;
  }
  return nullptr;
}

}  // namespace AAX
