// What a key read from the terminal means.  Terminals send Alt+key as ESC
// followed by the key; the reader passes that on as `alt`.
#pragma once

#include <windows.h>

#include <cwchar>
#include <functional>
#include <optional>
#include <string>

#include "user/input.h"

namespace platform::terminal {

// A key as read: a character, or one of ncurses' KEY_ codes.
struct RawKey {
    bool code = false;
    wint_t value = 0;
};

struct KeyPress {
    enum class Kind {
        Key,       // a key for the window system
        Menu,      // F10: open the menu bar
        Close,     // Alt+F4, Ctrl+Q, Ctrl+C: the system menu's Close
        Redraw,    // Ctrl+L
        Mouse,     // a mouse event is waiting
        Resized,
        Ignore,
    };
    Kind kind = Kind::Ignore;
    WORD virtualKey = 0;
    char16_t character = 0;  // what the key types; 0 for none
    input::KeyModifiers modifiers;
};

KeyPress decodeKey(RawKey key, bool alt);

// Key presses from the keys as read.  ncurses waits a moment after an ESC
// for the rest of a sequence, so what has arrived with the ESC by then came
// in one go: Alt with that key (ESC l is Alt+L, ESC then ncurses' Backspace
// is Alt+Backspace), unless it is a control character (Enter, Tab, DEL,
// another ESC), which is a key of its own after the Escape.  An ESC that
// came alone is the Escape key.
class KeyReader {
public:
    // The next press from `read`, which gives the next key that has
    // arrived, without waiting; none while no key has.
    std::optional<KeyPress> next(const std::function<std::optional<RawKey>()> &read);

private:
    std::optional<RawKey> pending_;  // read with an ESC, but a key of its own
};

// Takes the next character from `bytes` as the locale's multibyte encoding
// reads it.  A byte that starts no character is passed over alone, so the
// bytes after it are read as they are.  None while `bytes` is empty or holds
// only the start of a character, which stays there for the rest of it.
std::optional<wchar_t> takeCharacter(std::string &bytes);

}  // namespace platform::terminal
