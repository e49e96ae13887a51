// The window classes every window system has from the start.
#pragma once

#include <vector>

#include "user/window.h"

namespace platform {

std::vector<WindowClass> builtInClasses();

}  // namespace platform
