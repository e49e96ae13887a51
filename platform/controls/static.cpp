/*
 * Runs the window procedure of text and icon statics. Their StaticState is attached in WM_CREATE
 * and released in WM_NCDESTROY, and it holds only the icon. The text stays with the window, so the
 * icon is looked up again from it after each WM_SETTEXT.
 */
#include "controls/static.h"

#include <memory>

#include "user/create_window.h"
#include "user/window_system.h"

namespace platform {

namespace {

StaticState *stateOf(HWND hwnd) {
    const Window *w = windowOf(hwnd);
    return w != nullptr ? w->controlAs<StaticState>() : nullptr;
}

bool isIcon(const Window &w) { return staticShowsIcon(w.style); }

// An icon static names its icon by its text: a resource number or a name.
HICON iconNamedBy(const Window &w) {
    if (w.textResource) return LoadIcon(w.instance, MAKEINTRESOURCE(*w.textResource));
    return w.text.empty() ? 0 : LoadIcon(w.instance, w.text.c_str());
}

}  // namespace

const StaticState *staticState(HWND hwnd) { return stateOf(hwnd); }

// The type is a number, not a set of flags: SS_SIMPLE (0x0B) contains both bits of SS_ICON (0x03)
// and still shows no icon.
bool staticShowsIcon(DWORD style) { return (style & SS_TYPEMASK) == SS_ICON; }

LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window *w = windowOf(hwnd);
    if (w == nullptr) return 0;
    switch (message) {
    case WM_CREATE: {
        auto state = std::make_unique<StaticState>();
        if (isIcon(*w)) state->icon = iconNamedBy(*w);
        w->control = std::move(state);
        return 0;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_SETTEXT: {
        // The default procedure goes first because iconNamedBy reads the window's text, which must
        // be the new one by then.
        const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
        if (StaticState *state = stateOf(hwnd); state != nullptr && isIcon(*w)) state->icon = iconNamedBy(*w);
        notifyChange(hwnd, WindowChange::Content);
        return result;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_NCDESTROY: w->control.reset(); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform
