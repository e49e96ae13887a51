// The program's own resources, loaded as an instance of the current window
// system, so tests can make its dialogs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace testing_support {

HINSTANCE loadProgramInstance();

// The same resources, with the main window's template asking for a font of
// its own (a FONT statement, DS_SETFONT), so that its dialog base units are
// that font's.
HINSTANCE loadProgramInstanceWithFont(std::uint16_t points, const std::string &face);

}  // namespace testing_support
