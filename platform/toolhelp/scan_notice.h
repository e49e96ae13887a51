// The line that tells the user what a scan could not put in its module
// list, shown as the system's notice (WindowSystem::setNotice).
#pragma once

#include <ctime>
#include <string>

#include "toolhelp/module_snapshot.h"

namespace platform::toolhelp {

// One line for `shortfall` of a scan taken at `when` (local time), or
// nothing when the list is whole.  The time tells one scan's notice from
// the next, and which list it is about.
std::string scanNotice(const ScanShortfall &shortfall, std::time_t when);

}  // namespace platform::toolhelp
