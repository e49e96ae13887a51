// The keyboard focus.
#include <windows.h>

#include "user/create_window.h"
#include "user/window_system.h"
#include "user/window_tree.h"

using namespace platform;

extern "C" {

HWND WINAPI SetFocus(HWND hwnd) {
    WindowSystem &system = WindowSystem::current();
    const HWND old = system.focus();
    if (hwnd != 0 && windowOf(hwnd) == nullptr) return 0;
    if (hwnd == old) return old;
    // While a modal dialog runs, its owner takes no focus.
    if (hwnd != 0 && !IsWindowEnabled(topLevelOf(hwnd))) return 0;

    // Sent while the old window is still recorded as the focus. Its handler may destroy the new
    // window, hence the second lookup.
    if (windowOf(old) != nullptr) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    if (hwnd != 0 && windowOf(hwnd) == nullptr) return old;  // went away meanwhile
    system.setFocusHandle(hwnd);
    if (hwnd != 0) system.setActiveWindow(topLevelOf(hwnd));
    notifyChange(old, WindowChange::Focus);
    notifyChange(hwnd, WindowChange::Focus);
    // Comes last, with the new focus already recorded, because the handler may call SetFocus
    // again, as DefDlgProc does to pass the focus to a control.
    if (hwnd != 0) SendMessage(hwnd, WM_SETFOCUS, old, 0);
    return old;
}

HWND WINAPI GetFocus(void) {
    WindowSystem &system = WindowSystem::current();
    return windowOf(system.focus()) != nullptr ? system.focus() : 0;
}

}  // extern "C"
