// Painting: the window system asks a window to paint when it needs it and
// the queue holds nothing else; BeginPaint hands the window to the
// presentation, which draws it from the window's state.  A window's device
// context is GDI's, in the window's font.
#include <windows.h>

#include <cstring>
#include <memory>

#include "user/create_window.h"
#include "user/window_system.h"

using namespace platform;

extern "C" {

HDC WINAPI GetDC(HWND hwnd) {
    WindowSystem &system = WindowSystem::current();
    auto context = std::make_unique<DeviceContext>();
    if (hwnd != 0) {
        const Window *w = system.window(hwnd);
        if (w == nullptr) return 0;
        context->window = hwnd;
        context->font = w->font;
    }
    return system.gdi().deviceContexts().add(std::move(context));
}

int WINAPI ReleaseDC(HWND, HDC hdc) { return WindowSystem::current().gdi().deviceContexts().remove(hdc) ? 1 : 0; }

HDC WINAPI BeginPaint(HWND hwnd, PAINTSTRUCT FAR *lpps) {
    Window *w = windowOf(hwnd);
    if (w == nullptr || lpps == nullptr) return 0;
    std::memset(lpps, 0, sizeof *lpps);
    w->needsPaint = false;
    lpps->hdc = GetDC(hwnd);
    if (DeviceContext *dc = WindowSystem::current().gdi().deviceContexts().get(lpps->hdc)) dc->painting = true;
    GetClientRect(hwnd, &lpps->rcPaint);
    notifyChange(hwnd, WindowChange::Content);
    return lpps->hdc;
}

void WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT FAR *lpps) {
    if (lpps != nullptr) ReleaseDC(hwnd, lpps->hdc);
}

}  // extern "C"
