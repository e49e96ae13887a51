// The "STATIC" class: a text or an icon that takes no input.  A
// presentation shows the window's text, or the icon staticIcon() reports.
#pragma once

#include <windows.h>

namespace platform {

LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Whether `hwnd` is a static (a window whose procedure made one).
bool isStatic(HWND hwnd);

// The icon an SS_ICON static shows (the one its text names, or the one
// STM_SETICON gave it); 0 for none.
HICON staticIcon(HWND hwnd);

// SS_ICON: the static shows the icon its text names.
bool staticShowsIcon(DWORD style);

}  // namespace platform
