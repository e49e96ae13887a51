// A module of the program's own installation, loaded at run time.  Its path
// is the folder of the program's binary joined with a path fixed when the
// program was built; never one taken from the environment or the current
// folder, so that no outside input decides what code the program runs.
#pragma once

#include <string_view>

#include "support/result.h"

namespace platform {

// The address of `symbol` in the module at `relative` to the program's
// folder, or why there is none.  The module stays loaded for the life of
// the process: what it brings (Qt) is not made to be unloaded.
Result<const void *> programModuleSymbol(std::string_view relative, const char *symbol);

}  // namespace platform
