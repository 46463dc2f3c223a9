// The AAX effect description of this plug-in: what a host is told when it registers the module.
// Registering thread only.
#pragma once

#include "AAX.h"
#include "AAX_ICollection.h"

namespace spanwright {

// Adds each line of a name list as an effect name and package title, stopping at the first empty line.
// Returns the OR of the effect-name results; the title results are not looked at.
AAX_Result AddEffectNames(const char* nameList, AAX_IEffectDescriptor* desc, AAX_ICollection* collection);

// The effect's names, one per line.
const char* EffectNameList();

}  // namespace spanwright
