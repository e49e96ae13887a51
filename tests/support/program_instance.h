// The program's own resources, loaded as an instance of the current window
// system, so tests can make its dialogs.
#pragma once

#include <windows.h>

namespace testing_support {

HINSTANCE loadProgramInstance();

}  // namespace testing_support
