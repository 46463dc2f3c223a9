// MakePlug: the one way an instance of the plug-in is made, for every deliverable. Any host thread.
#pragma once

#include "Spanwright2.h"

namespace iplug {

// Constructs a Spanwright2 under a module-wide recursive mutex, so that constructions requested from several
// host threads run one after the other (a construction that itself asks for one on the same thread proceeds).
// Returns the object as the deliverable's framework class, holding its creation reference; never null. A
// failed construction frees the object, releases the mutex and passes the exception on.
Spanwright2Base* MakePlug(const InstanceInfo& info);

}  // namespace iplug
