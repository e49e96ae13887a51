// Sending messages, and what a window does with those it leaves to the
// system.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "user/create_window.h"
#include "user/window_system.h"
#include "user/window_tree.h"

using namespace platform;

namespace {

// The capacity counts the NUL, so at most capacity - 1 bytes of text are copied: "Cancel" into 5
// bytes gives "Canc" and returns 4. Zero is turned away first, because capacity - 1 would wrap to
// a huge number.
LRESULT copyText(const std::string &text, WPARAM capacity, LPARAM buffer) {
    auto *out = reinterpret_cast<char *>(buffer);
    if (out == nullptr || capacity == 0) return 0;
    const std::size_t n = std::min<std::size_t>(text.size(), capacity - 1u);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
    return static_cast<LRESULT>(n);
}

}  // namespace

extern "C" {

LRESULT WINAPI SendMessage(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // The procedure is called directly, past the queue. It may destroy the window, so `w` must not
    // be used after the call.
    const Window *w = windowOf(hwnd);
    if (w == nullptr || w->proc == nullptr) return 0;
    return w->proc(hwnd, uMsg, wParam, lParam);
}

LRESULT WINAPI SendDlgItemMessage(HWND hwndDlg, int idDlgItem, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    const HWND item = GetDlgItem(hwndDlg, idDlgItem);
    return item != 0 ? SendMessage(item, uMsg, wParam, lParam) : 0;
}

LRESULT WINAPI DefWindowProc(HWND hwnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    Window *w = windowOf(hwnd);
    if (w == nullptr) return 0;
    switch (uMsg) {
    case WM_NCCREATE:
        return TRUE;

    case WM_SETTEXT:
        w->text = lParam != 0 ? reinterpret_cast<LPCSTR>(lParam) : "";
        w->textResource.reset();
        w->needsPaint = true;
        notifyChange(hwnd, WindowChange::Text);
        return TRUE;

    case WM_GETTEXT:
        return copyText(w->text, wParam, lParam);

    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(w->text.size());

    case WM_SETFONT:
        // The font's description is copied, not its handle; a handle the font table does not know
        // gives the default font.
        if (const FontSpec *font = WindowSystem::current().gdi().fonts().get(wParam))
            w->font = *font;
        else
            w->font = FontSpec{};
        return 0;

    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint clears needsPaint; without it GetMessage would deliver WM_PAINT for this
        // window again and again.
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }

    case WM_ERASEBKGND:
        return 1;

    case WM_ACTIVATE:
        // A focus already on the window or inside it stays where it is.
        if (wParam != 0 && !isInside(GetFocus(), hwnd)) SetFocus(hwnd);
        return 0;

    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;

    case WM_SYSCOMMAND:
        // The low four bits are not part of the command: 0xF063 counts as SC_CLOSE, 0xF060.
        // WM_CLOSE goes through the window's own procedure, which can keep the window open.
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;

    default:
        return 0;
    }
}

}  // extern "C"
