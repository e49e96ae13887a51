// What the user does, as the window system receives it.  Presentations post
// the user's clicks and keys with these calls; tests use them to act as the
// user.  Keys go to the focus window; the dialog keyboard interface (Tab,
// Escape, Enter, mnemonics) applies when they are dispatched.
#pragma once

#include <windows.h>

namespace platform::input {

// A key message carries in lParam, beyond the 32 bits the messages define,
// the character the key produced (which TranslateMessage turns into WM_CHAR
// or WM_SYSCHAR) and the modifiers held.
struct KeyModifiers {
    bool shift = false;
    bool control = false;
    bool alt = false;
};

LPARAM keyParam(char16_t character, KeyModifiers modifiers, bool keyUp);
char16_t keyCharacter(LPARAM lParam);
KeyModifiers keyModifiers(LPARAM lParam);

// A click on `control` as the user's would be: button down and up at its
// centre.  clickControl delivers it at once; postClick leaves it for the
// message loop.
void clickControl(HWND control);
void postClick(HWND control);

// Button down and up at client point (x, y) of `window`.
void postClickAt(HWND window, int x, int y);
void postDoubleClickAt(HWND window, int x, int y);

// A key pressed and released, posted to the focus window.  `character` is
// what the key types (0 for none).
void postKey(WORD virtualKey, char16_t character = 0, KeyModifiers modifiers = {});

// A menu command chosen.
void postMenuCommand(HWND window, WORD commandId);

// The window manager asks a top-level window to close (its system menu's Close).
void postClose(HWND window);

// The user made `window` the active window again.
void postActivate(HWND window);

}  // namespace platform::input
