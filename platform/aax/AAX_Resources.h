// Resources embedded in the module: the editor's images and fonts, each with a type ("PNG", "TTF") and a
// name (the upper-case file name between double quotes). The table is generated at build time
// (aax_embed_resources in AAXResources.cmake) and read-only; lookups are safe from any thread.
#pragma once

#include <cstddef>
#include <functional>

namespace AAX {

struct ResourceEntry {
  const char* type;
  const char* name;
  const unsigned char* data;
  size_t size;
};

// The module's table, kNumModuleResources entries.
extern const ResourceEntry kModuleResources[];
extern const int kNumModuleResources;

// Visits the names of the module's resources of a type (compared without regard to case) until visit returns
// false. False when the handle is not this module's.
bool EnumerateResourceNames(void* module, const char* type, const std::function<bool(const char* name)>& visit);

// The resource of the type whose name, without its quotes, equals name without regard to case; or null.
const ResourceEntry* FindResourceNoCase(void* module, const char* type, const char* name);

// The resource of the type with exactly this (quoted) name; or null.
const ResourceEntry* FindResource(void* module, const char* type, const char* quotedName);

}  // namespace AAX
