// The classes of the built-in controls, which every window system has from
// its start: its maker passes them to it (user/window_system.h).
#pragma once

#include <vector>

#include "user/window.h"

namespace platform {

std::vector<WindowClass> builtInClasses();

}  // namespace platform
