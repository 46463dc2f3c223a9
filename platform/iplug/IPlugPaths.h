// Finding the editor's resources (images, fonts) on this platform: in the plug-in bundle's resource folder,
// in the product's shared folder under the user's Music folder, as a literal path, or in a table of
// resources compiled into a library and found through that library's module handle.
// Lookups run on the main thread; the embedded-table registry is guarded and may be used from any thread.
#pragma once

#include <cstddef>
#include <string>

#include "wdl.h"

namespace iplug {

// Where LocateResource found a resource.
enum EResourceLocation {
  kNotFound = 0,
  kAbsolutePath = 1,  // result is the path of a file
  kWinBinary = 2,     // result is the name of a resource compiled into the module (see EmbeddedResource)
};

// One resource compiled into a library. The type is upper case ("PNG", "TTF"); the name is the upper-case file
// name between two double-quote characters, e.g. "\"KNOB@2X.PNG\"". Both texts and the bytes must outlive the
// registration.
struct EmbeddedResource {
  const char* type;
  const char* name;
  const unsigned char* data;
  size_t size;
};

// Makes a library's resource table known under its module handle (the handle that the library's graphics
// contexts are given); a second registration under the same handle replaces the first.
void RegisterEmbeddedResources(void* moduleHandle, const EmbeddedResource* table, int count);
void UnregisterEmbeddedResources(void* moduleHandle);
// The bytes of a resource of the module, by type and by name (with or without its quotes, any letter case).
bool GetEmbeddedResource(void* moduleHandle, const char* type, const char* name, const unsigned char*& data,
                         size_t& size);

// The file of that name in the resource folder of the bundle that holds this code, but only when the
// bundle's Info.plist declares bundleID and the name's extension is searchExt (letter case aside).
bool GetResourcePathFromBundle(const char* fileName, const char* searchExt, WDL_String& fullPath,
                               const char* bundleID);
// The same lookup for a given bundle "Contents" folder.
bool GetResourcePathFromBundleContents(const std::string& contentsFolder, const char* fileName,
                                       const char* searchExt, WDL_String& fullPath, const char* bundleID);
// The "Contents" folder of the bundle holding this code, or false when the code is not inside a bundle.
bool GetBundleContentsFolder(std::string& contentsFolder);
// The CFBundleIdentifier that a bundle's Contents/Info.plist declares ("" when none).
std::string ReadBundleIdentifier(const std::string& contentsFolder);

// The user's Music folder: $XDG_MUSIC_DIR, else the entry in user-dirs.dirs, else ~/Music.
std::string GetUserMusicFolder();
// <Music folder>/<sharedResourcesSubPath>/Resources/<fileName>, under the same extension rule.
bool GetResourcePathFromSharedLocation(const char* fileName, const char* searchExt, WDL_String& fullPath,
                                       const char* sharedResourcesSubPath);

// Finds a resource by name and type (the extension without dot). With a module handle: the module's embedded
// table, then a literal path. Without: the bundle (identifier must match), the shared folder, a literal path.
EResourceLocation LocateResource(const char* fileNameOrResID, const char* type, WDL_String& result,
                                 const char* bundleID, void* pHInstance, const char* sharedResourcesSubPath);

}  // namespace iplug
