// The dialog base units a window's measures go by: the template's font's
// for a window made from a template or inside one, the system font's for
// any other.  A list box's tab stops are in these units.
#pragma once

#include <windows.h>

namespace platform {

struct BaseUnits {
    int x = 0;  // pixels for 4 units across
    int y = 0;  // pixels for 8 units down
};

BaseUnits dialogBaseUnits(HWND window);

}  // namespace platform
