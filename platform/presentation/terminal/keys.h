// What a key read from the terminal means.  Terminals send Alt+key as ESC
// followed by the key; the reader passes that on as `alt`.
#pragma once

#include <windows.h>

#include <cwchar>

#include "user/input.h"

namespace platform::terminal {

// What ncurses' get_wch gave: a character, or a KEY_ code.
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

}  // namespace platform::terminal
