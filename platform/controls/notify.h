// Every notification a control sends its parent goes through here.
#pragma once

#include <windows.h>

namespace platform {

// WM_COMMAND to the parent: the control's ID, and its handle and the code in lParam.
void notifyParent(HWND control, WORD code);

}  // namespace platform
