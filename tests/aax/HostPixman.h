// The pixman every loading test host holds. Hosts with a graphical interface already hold pixman (through
// cairo); it sets up its tables when it loads and never frees them. The test hosts hold it too, so unloading
// the module does not unload pixman with those tables.
#pragma once

#include <pixman.h>

namespace aaxtest {

inline const int kHostPixmanVersion = pixman_version();

}  // namespace aaxtest
