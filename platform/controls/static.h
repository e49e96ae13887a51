// The "STATIC" class: a text or an icon that takes no input.
#pragma once

#include <windows.h>

#include "user/window.h"

namespace platform {

struct StaticState final : ControlState {
    HICON icon = 0;  // SS_ICON: the icon named by the window's text
};

LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

const StaticState *staticState(HWND hwnd);

// SS_ICON: the static shows the icon its text names.
bool staticShowsIcon(DWORD style);

}  // namespace platform
