// Instance creation for the AAX build: the framework's creation procedure comes here. Constructions are made
// one at a time under a module-wide recursive mutex (a construction may itself ask for an instance on the
// same thread). Runs on the host's creating thread.
#include <mutex>

#include "Spanwright2.h"

namespace {

std::recursive_mutex& ModuleMutex() {
  static std::recursive_mutex mutex;  // made on first use, destroyed when the module is unloaded
  return mutex;
}

}  // namespace

iplug::IPlugAAX* iplug::MakePlug(const iplug::InstanceInfo& info) {
  std::lock_guard<std::recursive_mutex> lock(ModuleMutex());
  return new Spanwright2(info);
}
