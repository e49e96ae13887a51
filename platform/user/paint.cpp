// Painting: the window system asks a window to paint when it needs it and
// the queue holds nothing else; BeginPaint hands the window to the
// presentation, which draws it from the window's state.
#include <windows.h>

#include <cstring>

#include "user/create_window.h"
#include "user/window_system.h"

using namespace platform;

extern "C" {

HDC WINAPI BeginPaint(HWND hwnd, PAINTSTRUCT FAR *lpps) {
    Window *w = windowOf(hwnd);
    if (w == nullptr || lpps == nullptr) return 0;
    std::memset(lpps, 0, sizeof *lpps);
    w->needsPaint = false;
    lpps->hdc = GetDC(hwnd);
    if (DeviceContext *dc = WindowSystem::current().deviceContexts().get(lpps->hdc)) dc->painting = true;
    GetClientRect(hwnd, &lpps->rcPaint);
    notifyChange(hwnd, WindowChange::Content);
    return lpps->hdc;
}

void WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT FAR *lpps) {
    if (lpps != nullptr) ReleaseDC(hwnd, lpps->hdc);
}

}  // extern "C"
