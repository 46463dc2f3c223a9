// Resource lookup on Linux: bundle folder found through the loaded module (dladdr), the XDG Music folder,
// literal paths, and the registry of embedded resource tables. Main thread, except the registry (guarded).
#include "IPlugPaths.h"

#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

namespace iplug {
namespace {

// Compares byte by byte after tolower; the cast to unsigned char keeps bytes above 127 valid
// arguments to tolower.
bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

std::string Unquoted(const char* name) {
  std::string s = name ? name : "";
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a file counts; folders, missing paths and the empty string do
  // not.
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The lookups by folder only take names whose extension is the type asked for.
bool ExtensionMatches(const char* fileName, const char* searchExt) {
  if (!fileName || !searchExt) return false;
  const std::string name = fileName;
  // Only the text after the last dot counts: knob.png matches PNG, archive.tar.gz is read as gz,
  // and a name without a dot never matches.
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  return EqualNoCase(name.substr(dot + 1), searchExt);
}

std::string ParentFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

// Libraries unregister their tables from their own unload code, which may run after the registry itself has
// gone with the other static objects; this plain flag outlives it.
bool gRegistryGone = false;

struct Registry {
  // Setting the flag here makes every later GetRegistry call return null, so register, unregister
  // and lookups during or after static destruction do nothing instead of touching a destroyed map.
  ~Registry() { gRegistryGone = true; }
  std::mutex mutex;
  std::map<void*, std::vector<EmbeddedResource>> tables;
};

// The registry, or null once it has been destroyed at unload or exit.
Registry* GetRegistry() {
  if (gRegistryGone) return nullptr;
  // A function-local static is built on first call, thread-safely in C++11 and later, whatever the
  // order of static initialisation across files.
  static Registry registry;
  return &registry;
}

}  // namespace

void RegisterEmbeddedResources(void* moduleHandle, const EmbeddedResource* table, int count) {
  Registry* r = GetRegistry();
  if (!r) return;
  std::lock_guard<std::mutex> lock(r->mutex);
  // operator[] creates the entry for a new handle or reuses the old one, and assign replaces its
  // contents. Only the descriptors are copied, not the bytes they point to. A negative count
  // registers an empty table.
  std::vector<EmbeddedResource>& entries = r->tables[moduleHandle];
  entries.assign(table, table + (count > 0 ? count : 0));
}

void UnregisterEmbeddedResources(void* moduleHandle) {
  Registry* r = GetRegistry();
  if (!r) return;
  std::lock_guard<std::mutex> lock(r->mutex);
  r->tables.erase(moduleHandle);
}

// Finds the entry by type and by name compared without quotes and without regard to letter case.
// The caller holds the registry's lock.
static const EmbeddedResource* FindEmbedded(Registry& r, void* moduleHandle, const char* type, const char* name) {
  // An unknown handle or a null type or name finds nothing; entries with null texts are skipped.
  auto it = r.tables.find(moduleHandle);
  if (it == r.tables.end() || !type || !name) return nullptr;
  const std::string wanted = Unquoted(name);
  for (const EmbeddedResource& e : it->second)
    if (e.type && e.name && EqualNoCase(e.type, type) && EqualNoCase(Unquoted(e.name), wanted)) return &e;
  return nullptr;
}

bool GetEmbeddedResource(void* moduleHandle, const char* type, const char* name, const unsigned char*& data,
                         size_t& size) {
  Registry* r = GetRegistry();
  if (!r) return false;
  std::lock_guard<std::mutex> lock(r->mutex);
  const EmbeddedResource* e = FindEmbedded(*r, moduleHandle, type, name);
  if (!e) return false;
  // The pointer handed back is the registered bytes themselves, valid only while they live; the
  // lock is released on return.
  data = e->data;
  size = e->size;
  return true;
}

std::string ReadBundleIdentifier(const std::string& contentsFolder) {
  std::ifstream in(contentsFolder + "/Info.plist");
  if (!in) return "";
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string plist = ss.str();
  // Only the first CFBundleIdentifier key is used. Its value is the first <string> element after
  // it, trimmed of white space at both ends: <string> abc </string> gives abc.
  const size_t key = plist.find("<key>CFBundleIdentifier</key>");
  if (key == std::string::npos) return "";
  const size_t open = plist.find("<string>", key);
  if (open == std::string::npos) return "";
  const size_t start = open + 8;
  const size_t close = plist.find("</string>", start);
  if (close == std::string::npos) return "";
  std::string id = plist.substr(start, close - start);
  const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
  while (!id.empty() && !notSpace(id.back())) id.pop_back();
  size_t first = 0;
  while (first < id.size() && !notSpace(id[first])) ++first;
  return id.substr(first);
}

bool GetBundleContentsFolder(std::string& contentsFolder) {
  Dl_info info;
  // dladdr on a function of this code names the shared object that holds it, not the host
  // executable. realpath then resolves links so the real bundle folder is found, and its malloc'd
  // result is freed.
  if (!::dladdr(reinterpret_cast<void*>(&GetBundleContentsFolder), &info) || !info.dli_fname) return false;
  char* real = ::realpath(info.dli_fname, nullptr);
  if (!real) return false;
  const std::string modulePath = real;
  std::free(real);
  // <bundle>/Contents/<architecture folder>/<module>
  const std::string contents = ParentFolder(ParentFolder(modulePath));
  // Two levels up: /x/P.vst3/Contents/arch/P.so becomes /x/P.vst3/Contents, whose last part must
  // be exactly Contents.
  const size_t slash = contents.find_last_of('/');
  if (contents.empty() || slash == std::string::npos || contents.substr(slash + 1) != "Contents") return false;
  contentsFolder = contents;
  return true;
}

bool GetResourcePathFromBundleContents(const std::string& contentsFolder, const char* fileName,
                                       const char* searchExt, WDL_String& fullPath, const char* bundleID) {
  // The cheap checks come first, so Info.plist is read only for a non-empty identifier and a
  // matching extension. The identifier must then match exactly, letter case included.
  if (!bundleID || !*bundleID || !ExtensionMatches(fileName, searchExt)) return false;
  if (ReadBundleIdentifier(contentsFolder) != bundleID) return false;
  const std::string path = contentsFolder + "/Resources/" + fileName;
  if (!IsRegularFile(path)) return false;
  fullPath.Set(path.c_str());
  return true;
}

bool GetResourcePathFromBundle(const char* fileName, const char* searchExt, WDL_String& fullPath,
                               const char* bundleID) {
  std::string contents;
  if (!GetBundleContentsFolder(contents)) return false;
  return GetResourcePathFromBundleContents(contents, fileName, searchExt, fullPath, bundleID);
}

std::string GetUserMusicFolder() {
  if (const char* dir = std::getenv("XDG_MUSIC_DIR"); dir && *dir) return dir;
  const std::string home = HomeFolder();
  std::string configHome;
  if (const char* cfg = std::getenv("XDG_CONFIG_HOME"); cfg && *cfg)
    configHome = cfg;
  else
    configHome = home + "/.config";
  // user-dirs.dirs holds shell assignments such as XDG_MUSIC_DIR="$HOME/Music"
  std::ifstream in(configHome + "/user-dirs.dirs");
  std::string line;
  while (std::getline(in, line)) {
    size_t p = line.find_first_not_of(" \t");
    // 14 is the length of XDG_MUSIC_DIR=; leading blanks and tabs are allowed, and other lines are
    // skipped.
    if (p == std::string::npos || line.compare(p, 14, "XDG_MUSIC_DIR=") != 0) continue;
    std::string value = line.substr(p + 14);
    // A quoted value runs to the next quote, or to the end of the line when unclosed; an unquoted
    // value is taken whole.
    if (value.size() >= 2 && value.front() == '"') {
      const size_t end = value.find('"', 1);
      value = value.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    if (value.compare(0, 5, "$HOME") == 0)
      value = home + value.substr(5);
    else if (value.empty() || value[0] != '/')
      continue;  // only absolute or $HOME-relative entries are valid
    // An entry of just $HOME while no home folder is known comes out empty and is passed over.
    if (!value.empty()) return value;
  }
  return home + "/Music";
}

bool GetResourcePathFromSharedLocation(const char* fileName, const char* searchExt, WDL_String& fullPath,
                                       const char* sharedResourcesSubPath) {
  if (!sharedResourcesSubPath || !*sharedResourcesSubPath || !ExtensionMatches(fileName, searchExt)) return false;
  const std::string path =
      GetUserMusicFolder() + "/" + sharedResourcesSubPath + "/Resources/" + fileName;
  if (!IsRegularFile(path)) return false;
  fullPath.Set(path.c_str());
  return true;
}

EResourceLocation LocateResource(const char* fileNameOrResID, const char* type, WDL_String& result,
                                 const char* bundleID, void* pHInstance, const char* sharedResourcesSubPath) {
  if (!fileNameOrResID || !*fileNameOrResID) return kNotFound;
  // With a module handle only the embedded table is tried before the literal path, and the type is
  // upper-cased to the form the table stores. The bundle and shared folder are searched only
  // without a handle.
  if (pHInstance) {
    if (Registry* r = GetRegistry()) {
      std::lock_guard<std::mutex> lock(r->mutex);
      std::string upperType = type ? type : "";
      for (char& c : upperType) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (const EmbeddedResource* e = FindEmbedded(*r, pHInstance, upperType.c_str(), fileNameOrResID)) {
        // The result is the entry's stored name, quotes included, not a path.
        result.Set(e->name);
        return kWinBinary;
      }
    }
  } else {
    if (GetResourcePathFromBundle(fileNameOrResID, type, result, bundleID)) return kAbsolutePath;
    if (GetResourcePathFromSharedLocation(fileNameOrResID, type, result, sharedResourcesSubPath)) return kAbsolutePath;
  }
  // Both branches end here, as does a lookup with a handle after the registry is gone.
  if (IsRegularFile(fileNameOrResID)) {
    result.Set(fileNameOrResID);
    return kAbsolutePath;
  }
  return kNotFound;
}

}  // namespace iplug
