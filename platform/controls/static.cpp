/*
 * Runs a static control, whose state beyond its window is one icon handle. WM_CREATE attaches that
 * state to the window and WM_NCDESTROY drops it; in between, WM_SETTEXT and STM_SETICON replace
 * the icon of an SS_ICON static and notify of the change. The queries go through the attached
 * state, so a window counts as a static only between those two messages.
 */
#include "controls/static.h"

#include <memory>

#include "user/create_window.h"
#include "user/window.h"
#include "user/window_system.h"

namespace platform {

namespace {

// What a static keeps; only this file sees it.
struct StaticState final : ControlState {
    HICON icon = 0;  // SS_ICON: the icon named by the window's text
};

StaticState *stateOf(HWND hwnd) {
    const Window *w = windowOf(hwnd);
    return w != nullptr ? w->controlAs<StaticState>() : nullptr;
}

bool isIcon(const Window &w) { return staticShowsIcon(w.style); }

// An icon static names its icon by its text: a resource number or a name.
HICON iconNamedBy(const Window &w) {
    // The number is tried first; with neither a number nor a text, the static has no icon and
    // nothing is loaded.
    if (w.textResource) return LoadIcon(w.instance, MAKEINTRESOURCE(*w.textResource));
    return w.text.empty() ? 0 : LoadIcon(w.instance, w.text.c_str());
}

}  // namespace

bool isStatic(HWND hwnd) { return stateOf(hwnd) != nullptr; }

HICON staticIcon(HWND hwnd) {
    const StaticState *state = stateOf(hwnd);
    return state != nullptr ? state->icon : HICON{0};
}

// Compares the whole type field, as SS_SIMPLE (0x0B) also holds both bits of SS_ICON (0x03).
// SS_NOPREFIX lies outside the mask: 0x83 & 0x0F is 3, still an icon.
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
        // Must come first: it stores the new text, from which iconNamedBy then picks the icon.
        // That icon also replaces one set by STM_SETICON.
        const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
        if (StaticState *state = stateOf(hwnd); state != nullptr && isIcon(*w)) state->icon = iconNamedBy(*w);
        notifyChange(hwnd, WindowChange::Content);
        return result;
    }
    case STM_GETICON: return staticIcon(hwnd);
    case STM_SETICON: {
        StaticState *state = stateOf(hwnd);
        // The 0 here reads the same as the answer of an icon static that had no icon before.
        if (state == nullptr || !isIcon(*w)) return 0;
        const HICON old = state->icon;
        state->icon = static_cast<HICON>(wParam);
        InvalidateRect(hwnd, nullptr, TRUE);
        notifyChange(hwnd, WindowChange::Content);
        return old;
    }
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_NCDESTROY: w->control.reset(); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform
