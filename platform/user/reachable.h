// Whether what the user does may reach a window now.  Presentations ask
// before they post a click, a key, a scroll or a close for it.
#pragma once

#include <windows.h>

namespace platform {

// True while `window` exists and is not being destroyed, it and every
// window it lies in are visible and enabled, and no modal dialog holds the
// application, unless the window is that dialog's or one the dialog owns.
// An owner's state does not pass to the windows it owns: a modal dialog
// disables its owner, not itself.
bool userCanReach(HWND window);

}  // namespace platform
