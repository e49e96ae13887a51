// What a key read from the terminal means.  Terminals send Alt+key as ESC
// followed by the key; the reader passes that on as `alt`.
#pragma once

#include <windows.h>

#include <cwchar>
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

// Takes the next character from `bytes` as the locale's multibyte encoding
// reads it.  A byte that starts no character is passed over alone, so the
// bytes after it are read as they are.  None while `bytes` is empty or holds
// only the start of a character, which stays there for the rest of it.
std::optional<wchar_t> takeCharacter(std::string &bytes);

}  // namespace platform::terminal
