// A file of USER, for the layer seam check (check_seam.cmake): it sees
// user/ and what lies under it.  With REACH it also includes that header,
// which the layer's include path must not find.
#include "gdi/gdi.h"
#include "resources/resource_file.h"
#include "user/window_system.h"

#ifdef REACH
#include REACH
#endif

bool hasWindow(HWND handle) { return platform::windowOf(handle) != nullptr; }
