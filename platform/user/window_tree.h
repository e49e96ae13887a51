// Walking the tree of windows: parents, owners and what the user can see.
#pragma once

#include <windows.h>

#include <vector>

#include "user/window.h"

namespace platform {

// Visible, and every parent visible too.
bool isShowing(HWND handle);
// The top-level window that holds `handle` (itself when it is one).
HWND topLevelOf(HWND handle);
// True when `handle` is `ancestor` or lies inside it.
bool isInside(HWND handle, HWND ancestor);
// The child of `parent` with the ID `id`, or 0.
HWND childWithId(HWND parent, int id);

}  // namespace platform
