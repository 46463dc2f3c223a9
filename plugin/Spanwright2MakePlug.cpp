// MakePlug and its module-wide construction mutex. Threads as in Spanwright2MakePlug.h.
#include "Spanwright2MakePlug.h"

#include <mutex>

#if defined(SPANWRIGHT_CONSTRUCTION_PROBE)
// A test build observes and disturbs constructions from inside the locked region.
void ConstructionProbeEnter();
void ConstructionProbeLeave();
#endif

namespace iplug {

Spanwright2Base* MakePlug(const InstanceInfo& info) {
  // Made on the first call, destroyed when the module is unloaded.
  static std::recursive_mutex sMutex;
  std::lock_guard<std::recursive_mutex> lock(sMutex);
#if defined(SPANWRIGHT_CONSTRUCTION_PROBE)
  ConstructionProbeEnter();
  Spanwright2* plug = new Spanwright2(info);
  ConstructionProbeLeave();
  return plug;
#else
  return new Spanwright2(info);
#endif
}

}  // namespace iplug
