/*
 * Turns key messages aimed at a dialog into focus moves, commands and clicks before the window
 * they are addressed to receives them. handleDialogKey asks the focused control through
 * WM_GETDLGCODE which keys it keeps for itself, then either declines the message, so that dispatch
 * goes on, or acts through SetFocus, WM_COMMAND or input::clickControl. Tab order and the mnemonic
 * search both walk the dialog's direct children in creation order and wrap round at the end.
 */
#include "user/dialog_keys.h"

#include <vector>

#include "support/mnemonic.h"
#include "support/text.h"
#include "user/input.h"
#include "user/window_system.h"
#include "user/window_tree.h"

namespace platform {

namespace {

bool canTakeFocus(const Window &w) { return w.isVisible() && w.isEnabled(); }

std::vector<HWND> childrenOf(HWND dialog) {
    const Window *d = windowOf(dialog);
    return d != nullptr ? d->children : std::vector<HWND>{};
}

LRESULT dialogCode(HWND control) { return control != 0 ? SendMessage(control, WM_GETDLGCODE, 0, 0) : 0; }

// Sent whether or not the dialog has a control with this ID, so Escape also reaches a dialog
// without a Cancel button.
void sendCommand(HWND dialog, int id) {
    SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), MAKELPARAM(GetDlgItem(dialog, id), BN_CLICKED));
}

// A mnemonic on a button presses it; on a static or group box it moves the
// focus to the next control that can take it.
void activateMnemonic(HWND dialog, HWND target) {
    const LRESULT code = dialogCode(target);
    // The static bit wins over the button bit, and a control that reports neither is treated as a
    // label too.
    if ((code & DLGC_STATIC) != 0 || (code & DLGC_BUTTON) == 0) {
        if (const HWND next = nextTabStop(dialog, target, true)) SetFocus(next);
        return;
    }
    SetFocus(target);
    input::clickControl(target);
}

bool isPushButton(HWND control) {
    return (dialogCode(control) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

}  // namespace

HWND nextTabStop(HWND dialog, HWND from, bool forward) {
    std::vector<HWND> stops;
    for (HWND child : childrenOf(dialog)) {
        const Window *c = windowOf(child);
        if (c != nullptr && (c->style & WS_TABSTOP) && canTakeFocus(*c)) stops.push_back(child);
    }
    if (stops.empty()) return 0;
    const std::vector<HWND> all = childrenOf(dialog);
    // Position of `from` among all children, so a static's mnemonic finds the control after it.
    std::size_t at = all.size();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == from) at = i;
    if (at == all.size()) return forward ? stops.front() : stops.back();
    const std::size_t n = all.size();
    for (std::size_t step = 1; step <= n; ++step) {
        // With 5 children and `from` at 3, forward tries 4, 0, 1, 2, 3 and backward 2, 1, 0, 4, 3.
        // Adding n first keeps the unsigned index from going below zero. The last step is `from`
        // itself, so a sole tab stop finds itself again.
        const HWND candidate = all[forward ? (at + step) % n : (at + n - step) % n];
        for (HWND stop : stops)
            if (stop == candidate) return candidate;
    }
    return 0;
}

HWND mnemonicTarget(HWND dialog, char16_t letter) {
    if (letter == 0 || letter > 0x7F) return 0;
    const char16_t wanted = foldCase(static_cast<unsigned char>(letter));
    const std::vector<HWND> all = childrenOf(dialog);
    const std::size_t n = all.size();
    std::size_t start = 0;
    // Starting one past the focus lets controls that share a letter take turns: with the focus on
    // child 1 of 4 the order is 2, 3, 0, 1.
    for (std::size_t i = 0; i < n; ++i)
        if (all[i] == GetFocus()) start = i + 1;
    for (std::size_t step = 0; step < n; ++step) {
        const Window *c = windowOf(all[(start + step) % n]);
        if (c != nullptr && canTakeFocus(*c) && mnemonicOf(c->text) == wanted) return c->handle;
    }
    return 0;
}

bool handleDialogKey(const MSG &message) {
    const HWND dialog = topLevelOf(message.hwnd);
    const Window *d = windowOf(dialog);
    if (d == nullptr || d->dialog == nullptr || !d->isEnabled()) return false;
    const HWND focus = GetFocus();
    // A focus outside the dialog, or on the dialog itself, claims no keys.
    const LRESULT code = isInside(focus, dialog) && focus != dialog ? dialogCode(focus) : 0;
    const input::KeyModifiers modifiers = input::keyModifiers(message.lParam);

    switch (message.message) {
    case WM_KEYDOWN:
        switch (message.wParam) {
        case VK_TAB:
            if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) return false;
            if (const HWND next = nextTabStop(dialog, focus, !modifiers.shift)) SetFocus(next);
            return true;
        case VK_ESCAPE:
            if (code & DLGC_WANTALLKEYS) return false;
            sendCommand(dialog, IDCANCEL);
            return true;
        case VK_RETURN:
            if (code & DLGC_WANTALLKEYS) return false;
            if (isPushButton(focus))
                input::clickControl(focus);
            else
                sendCommand(dialog, IDOK);
            return true;
        default:
            return false;
        }

    case WM_CHAR:
        // This test covers plain characters only; Alt with a letter enters at WM_SYSCHAR below it.
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) return false;
        [[fallthrough]];
    case WM_SYSCHAR:
        if (const HWND target = mnemonicTarget(dialog, message.wParam)) {
            activateMnemonic(dialog, target);
            return true;
        }
        // An unmatched Alt letter is swallowed, while an unmatched plain letter still goes to its
        // window.
        return message.message == WM_SYSCHAR;

    case WM_KEYUP:
        // The release of a key the interface consumed goes nowhere either.
        return message.wParam == VK_TAB || message.wParam == VK_ESCAPE || message.wParam == VK_RETURN;

    default:
        return false;
    }
}

}  // namespace platform
