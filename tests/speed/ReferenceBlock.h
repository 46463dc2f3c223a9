// The per-sample reference loop of the block processing (see ReferenceBlock.cpp).
#pragma once

#include "Spanwright2Core.h"

namespace spanwright {

// Processes one block on `core`'s state exactly as the straightforward loop does.
void ReferenceProcessBlock(Spanwright2Core& core, double** inputs, double** outputs, int nFrames);

}  // namespace spanwright
