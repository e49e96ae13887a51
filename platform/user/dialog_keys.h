// The dialog keyboard interface: Tab and Shift+Tab between controls, Escape
// and Enter as Cancel and OK, Alt with an underlined letter (or the letter
// alone where the focus takes no characters).  It applies to every window
// made from a dialog template, when a key message is dispatched.
#pragma once

#include <windows.h>

namespace platform {

// Handles `message` if it is a dialog key; true when it was.
bool handleDialogKey(const MSG &message);

// The next (or previous) enabled, visible WS_TABSTOP child of `dialog` after
// `from`; the first (or last) when `from` is not one of them.
HWND nextTabStop(HWND dialog, HWND from, bool forward);

// The control that the mnemonic `letter` of `dialog` names, searched after
// the focus; 0 when none.
HWND mnemonicTarget(HWND dialog, char16_t letter);

}  // namespace platform
