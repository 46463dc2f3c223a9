// The block processing of Spanwright2Core, reachable with a chosen set of maths kernels so that the
// same chunked code can run with the C library's functions as well as with the vector ones.
// Threads: the audio thread, as Spanwright2Core::ProcessBlock.
#pragma once

#include "Spanwright2Core.h"
#include "VectorMath.h"

namespace spanwright {

// One block on `core`'s state. `math` supplies the logarithms of the level analysis (log), of the
// output levels (logFast) and the limiter gain with its two powers (expPowFast);
// Spanwright2Core::ProcessBlock passes the vector kernels of this processor.
void ProcessBlockWith(Spanwright2Core& core, const vmath::Kernels& math, double** inputs, double** outputs,
                      int nFrames);

}  // namespace spanwright
