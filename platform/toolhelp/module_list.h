// The module list as the TOOLHELP functions see it: the installed source,
// the scan being walked and the message it was taken in.  The program calls
// these from its one thread.
#pragma once

#include <memory>

#include "toolhelp/module_snapshot.h"

namespace platform::toolhelp {

// A fresh scan, which ModuleNext then walks (ModuleFirst).
std::shared_ptr<const ModuleSnapshot> scanForWalk();

// The scan that ModuleNext walks, or none before the first.
std::shared_ptr<const ModuleSnapshot> currentWalk();

// The scan taken during this message if the source says it still holds,
// else a fresh one, which becomes the walk (ModuleFindName).
std::shared_ptr<const ModuleSnapshot> scanForLookup();

}  // namespace platform::toolhelp
