/*
 * Turns keys read through ncurses into presses the window system understands. KeyReader::next
 * pulls raw keys from its caller, settles whether an ESC stands alone or means Alt, and passes the
 * result to decodeKey, which sends KEY_ codes and characters down separate paths. takeCharacter is
 * independent of these and cuts whole characters off the front of a byte buffer. What carries over
 * between calls is a key held in pending_ and the bytes left in that buffer.
 */
#include "presentation/terminal/keys.h"

#include <algorithm>
#include <utility>

#include <ncursesw/curses.h>

namespace platform::terminal {

namespace {

using Kind = KeyPress::Kind;

// ncurses numbers function keys with modifiers after the plain twelve:
// Shift from F13, Control from F25, Control+Shift from F37, Alt from F49.
constexpr int functionKeysPerModifier = 12;
constexpr int altFunctionKeys = 4 * functionKeysPerModifier;

KeyPress key(WORD virtualKey, char16_t character = 0, input::KeyModifiers modifiers = {}) {
    return KeyPress{Kind::Key, virtualKey, character, modifiers};
}

KeyPress only(Kind kind) { return KeyPress{kind, 0, 0, {}}; }

KeyPress keyCode(wint_t code, bool alt) {
    const input::KeyModifiers plain{false, false, alt};
    const input::KeyModifiers shifted{true, false, alt};
    switch (code) {
    case KEY_UP: return key(VK_UP, 0, plain);
    case KEY_DOWN: return key(VK_DOWN, 0, plain);
    case KEY_LEFT: return key(VK_LEFT, 0, plain);
    case KEY_RIGHT: return key(VK_RIGHT, 0, plain);
    case KEY_SLEFT: return key(VK_LEFT, 0, shifted);
    case KEY_SRIGHT: return key(VK_RIGHT, 0, shifted);
    case KEY_PPAGE: return key(VK_PRIOR, 0, plain);
    case KEY_NPAGE: return key(VK_NEXT, 0, plain);
    case KEY_HOME: return key(VK_HOME, 0, plain);
    case KEY_END: return key(VK_END, 0, plain);
    case KEY_BTAB: return key(VK_TAB, 0, shifted);
    case KEY_ENTER: return key(VK_RETURN, 0, plain);
    case KEY_BACKSPACE: return key(VK_BACK, 0, plain);
    case KEY_RESIZE: return only(Kind::Resized);
    case KEY_MOUSE: return only(Kind::Mouse);
    default: break;
    }
    if (code == static_cast<wint_t>(KEY_F(10))) return only(Kind::Menu);
    // Alt+F4 can arrive in two forms: as the single code F52 (4 * 12 + 4), or as an ESC followed
    // by plain F4. F4 without Alt falls through to Ignore.
    if (code == static_cast<wint_t>(KEY_F(altFunctionKeys + 4)) || (alt && code == static_cast<wint_t>(KEY_F(4))))
        return only(Kind::Close);
    return only(Kind::Ignore);
}

constexpr wint_t control(char letter) { return static_cast<wint_t>(letter - 'A' + 1); }

// The switch must come before the control-letter rule, because Tab (9), Enter (10, 13) and
// Backspace (8) share their values with Ctrl+I, Ctrl+J, Ctrl+M and Ctrl+H.
KeyPress character(wint_t c, bool alt) {
    switch (c) {
    case L'\t': return key(VK_TAB, 0, {false, false, alt});
    case L'\r':
    case L'\n': return key(VK_RETURN, 0, {false, false, alt});
    case 0x1B: return key(VK_ESCAPE);
    case 0x7F:
    case 0x08: return key(VK_BACK, 0, {false, false, alt});
    case L' ': return key(VK_SPACE, u' ', {false, false, alt});
    default: break;
    }
    // Ctrl+C too: in a terminal it is what ends a program.
    if (c == control('Q') || c == control('C')) return only(Kind::Close);
    if (c == control('L')) return only(Kind::Redraw);
    if (c < 0x20) {
        // Undoes control(): 1 becomes 'A', so Ctrl+S, read as 19, gives virtual key 'S' while the
        // character stays 19.
        const auto letter = static_cast<WORD>('A' + c - 1);
        return key(letter, static_cast<char16_t>(c), {false, true, alt});
    }
    if (c > 0xFFFF) return only(Kind::Ignore);  // beyond what a key message carries
    const auto typed = static_cast<char16_t>(c);
    if (c >= L'a' && c <= L'z') return key(static_cast<WORD>(c - L'a' + 'A'), typed, {false, false, alt});
    // The terminal reports no Shift for letters, so it is inferred from the capital.
    if (c >= L'A' && c <= L'Z') return key(static_cast<WORD>(c), typed, {true, false, alt});
    if (c >= L'0' && c <= L'9') return key(static_cast<WORD>(c), typed, {false, false, alt});
    // Punctuation and non-ASCII text have no virtual key here; 0 leaves the character to identify
    // them.
    return key(0, typed, {false, false, alt});
}

bool isEscape(RawKey key) { return !key.code && key.value == 0x1B; }

// A key that, read right after an ESC, is not Alt with it.
bool keyOfItsOwn(RawKey key) { return !key.code && (key.value < 0x20 || key.value == 0x7F); }

}  // namespace

// The flag has to choose the table, since the numbers overlap: 258 is KEY_DOWN as a code but Ă as
// a character.
KeyPress decodeKey(RawKey raw, bool alt) {
    return raw.code ? keyCode(raw.value, alt) : character(raw.value, alt);
}

std::optional<KeyPress> KeyReader::next(const std::function<std::optional<RawKey>()> &read) {
    std::optional<RawKey> raw = std::exchange(pending_, std::nullopt);
    if (!raw) raw = read();
    if (!raw) return std::nullopt;
    if (!isEscape(*raw)) return decodeKey(*raw, false);
    const std::optional<RawKey> with = read();
    if (!with) return decodeKey(*raw, false);
    if (keyOfItsOwn(*with)) {
        // Held for the next call, where it is examined afresh: ESC ESC l gives Escape first, then
        // Alt+L.
        pending_ = with;
        return decodeKey(*raw, false);
    }
    return decodeKey(*with, true);
}

std::optional<wchar_t> takeCharacter(std::string &bytes) {
    while (!bytes.empty()) {
        // A fresh state each time is right because an unfinished character stays in `bytes` and is
        // decoded again from its first byte. In UTF-8, C3 alone waits, and once A9 follows, both
        // are taken as é.
        std::mbstate_t state{};
        wchar_t c = 0;
        const std::size_t length = std::mbrtowc(&c, bytes.data(), bytes.size(), &state);
        if (length == static_cast<std::size_t>(-2)) return std::nullopt;
        if (length == static_cast<std::size_t>(-1)) {
            bytes.erase(0, 1);
            continue;
        }
        bytes.erase(0, std::max<std::size_t>(length, 1));  // 0: a NUL, one byte
        return c;
    }
    return std::nullopt;
}

}  // namespace platform::terminal
