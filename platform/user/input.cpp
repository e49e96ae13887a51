/*
 * Encodes clicks, keys and commands as window messages. The post functions queue them for the
 * message loop, while clickControl sends its pair at once and returns when both are handled.
 * keyParam packs a key's character and modifiers into lParam, and keyCharacter and keyModifiers
 * read them from the same bits, so the two sides must change together.
 */
#include "user/input.h"

#include "user/window_system.h"

namespace platform::input {

namespace {

// The character takes bits 32 to 47, with Shift at 48 and Control at 49, so LPARAM has to be 64
// bits wide.
constexpr int characterShift = 32;
constexpr LPARAM shiftBit = LPARAM{1} << 48;
constexpr LPARAM controlBit = LPARAM{1} << 49;
constexpr LPARAM altContextBit = LPARAM{1} << 29;
constexpr LPARAM transitionBit = LPARAM{1} << 31;

void post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { PostMessage(hwnd, message, wParam, lParam); }

// In client coordinates: a control of 75 by 23 pixels gives (37, 11).
LPARAM centreOf(HWND control) {
    const Window *w = windowOf(control);
    if (w == nullptr) return 0;
    return MAKELPARAM(w->rect.width / 2, w->rect.height / 2);
}

}  // namespace

LPARAM keyParam(char16_t character, KeyModifiers modifiers, bool keyUp) {
    LPARAM lParam = 1;  // repeat count
    if (modifiers.alt) lParam |= altContextBit;
    // Bit 30 says the key was down before, which holds for a release.
    if (keyUp) lParam |= transitionBit | (LPARAM{1} << 30);
    lParam |= static_cast<LPARAM>(character) << characterShift;
    if (modifiers.shift) lParam |= shiftBit;
    if (modifiers.control) lParam |= controlBit;
    return lParam;
}

char16_t keyCharacter(LPARAM lParam) { return static_cast<char16_t>((lParam >> characterShift) & 0xFFFF); }

KeyModifiers keyModifiers(LPARAM lParam) {
    return {(lParam & shiftBit) != 0, (lParam & controlBit) != 0, (lParam & altContextBit) != 0};
}

void clickControl(HWND control) {
    const LPARAM at = centreOf(control);
    SendMessage(control, WM_LBUTTONDOWN, 0, at);
    SendMessage(control, WM_LBUTTONUP, 0, at);
}

void postClick(HWND control) {
    const LPARAM at = centreOf(control);
    post(control, WM_LBUTTONDOWN, 0, at);
    post(control, WM_LBUTTONUP, 0, at);
}

void postClickAt(HWND window, int x, int y) {
    post(window, WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
    post(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void postDoubleClickAt(HWND window, int x, int y) {
    postClickAt(window, x, y);
    // The second press arrives as WM_LBUTTONDBLCLK in place of WM_LBUTTONDOWN.
    post(window, WM_LBUTTONDBLCLK, 0, MAKELPARAM(x, y));
    post(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void postKey(WORD virtualKey, char16_t character, KeyModifiers modifiers) {
    // Without a focus the key goes to the active window; without either it is dropped.
    const HWND target = GetFocus() != 0 ? GetFocus() : WindowSystem::current().activeWindow();
    if (target == 0) return;
    const bool system = modifiers.alt;
    post(target, system ? WM_SYSKEYDOWN : WM_KEYDOWN, virtualKey, keyParam(character, modifiers, false));
    post(target, system ? WM_SYSKEYUP : WM_KEYUP, virtualKey, keyParam(character, modifiers, true));
}

void postMenuCommand(HWND window, WORD commandId) { post(window, WM_COMMAND, commandId, 0); }

void postClose(HWND window) { post(window, WM_SYSCOMMAND, SC_CLOSE, 0); }

void postActivate(HWND window) { post(window, WM_ACTIVATE, 1, 0); }

}  // namespace platform::input
