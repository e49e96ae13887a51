// Keys as ncurses reads them, turned into the window system's keys.
#include <ncursesw/curses.h>

#include <gtest/gtest.h>

#include <vector>

#include "presentation/terminal/keys.h"

namespace {

using platform::terminal::decodeKey;
using platform::terminal::KeyPress;
using platform::terminal::RawKey;
using Kind = KeyPress::Kind;

// One case: `raw` and `alt` go into `decodeKey`, the rest is what must come out. The fields after
// `kind` are compared only for `Kind::Key`; in other rows they are fillers.
struct Row {
    const char *name;
    RawKey raw;
    // True when an ESC came before the key: with `l` it shows up as `altHeld`, with F4 it turns an
    // ignored key into `Kind::Close`.
    bool alt;
    Kind kind;
    // Letters give the capital's code in either case, so `l` and `L` both expect 'L'; 0 means the
    // character has no key of its own.
    WORD virtualKey;
    // One 16-bit unit, which 0x1F600 does not fit, so that row expects `Kind::Ignore` rather than
    // a cut character.
    char16_t character;
    // Shift is told from what was read: a capital letter or `KEY_BTAB` implies it.
    bool shift, control, altHeld;
};

TEST(TerminalKeys, ReadKeysBecomeVirtualKeysWithTheirCharacters) {
    // The flag keeps characters and key codes apart, since their numbers overlap: `KEY_DOWN` is
    // 0x102, also the letter U+0102.
    const auto ch = [](wint_t c) { return RawKey{false, c}; };
    // The cast is needed because braces refuse to narrow a signed `int` to an unsigned `wint_t`.
    const auto code = [](int c) { return RawKey{true, static_cast<wint_t>(c)}; };
    const std::vector<Row> rows = {
        {"letter", ch(L'l'), false, Kind::Key, 'L', u'l', false, false, false},
        {"capital", ch(L'L'), false, Kind::Key, 'L', u'L', true, false, false},
        {"Alt with a letter (ESC l)", ch(L'l'), true, Kind::Key, 'L', u'l', false, false, true},
        {"digit", ch(L'7'), false, Kind::Key, '7', u'7', false, false, false},
        {"punctuation types, with no key of its own", ch(L'.'), false, Kind::Key, 0, u'.', false, false, false},
        {"non-ASCII letter", ch(0xE9), false, Kind::Key, 0, u'\u00e9', false, false, false},
        {"beyond 16 bits", ch(0x1F600), false, Kind::Ignore, 0, 0, false, false, false},
        {"space", ch(L' '), false, Kind::Key, VK_SPACE, u' ', false, false, false},
        {"tab", ch(L'\t'), false, Kind::Key, VK_TAB, 0, false, false, false},
        {"shift tab", code(KEY_BTAB), false, Kind::Key, VK_TAB, 0, true, false, false},
        {"return", ch(L'\r'), false, Kind::Key, VK_RETURN, 0, false, false, false},
        {"newline", ch(L'\n'), false, Kind::Key, VK_RETURN, 0, false, false, false},
        {"keypad enter", code(KEY_ENTER), false, Kind::Key, VK_RETURN, 0, false, false, false},
        {"escape", ch(0x1B), false, Kind::Key, VK_ESCAPE, 0, false, false, false},
        {"arrow", code(KEY_DOWN), false, Kind::Key, VK_DOWN, 0, false, false, false},
        {"page down", code(KEY_NPAGE), false, Kind::Key, VK_NEXT, 0, false, false, false},
        {"home", code(KEY_HOME), false, Kind::Key, VK_HOME, 0, false, false, false},
        {"F10", code(KEY_F(10)), false, Kind::Menu, 0, 0, false, false, false},
        {"Alt+F4 as one key", code(KEY_F(52)), false, Kind::Close, 0, 0, false, false, false},
        {"Alt+F4 as ESC then F4", code(KEY_F(4)), true, Kind::Close, 0, 0, false, false, false},
        {"F4 alone", code(KEY_F(4)), false, Kind::Ignore, 0, 0, false, false, false},
        {"Ctrl+Q", ch(0x11), false, Kind::Close, 0, 0, false, false, false},
        {"Ctrl+C", ch(0x03), false, Kind::Close, 0, 0, false, false, false},
        {"Ctrl+L", ch(0x0C), false, Kind::Redraw, 0, 0, false, false, false},
        {"Ctrl+A", ch(0x01), false, Kind::Key, 'A', 0x01, false, true, false},
        {"resize", code(KEY_RESIZE), false, Kind::Resized, 0, 0, false, false, false},
        {"mouse", code(KEY_MOUSE), false, Kind::Mouse, 0, 0, false, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const KeyPress press = decodeKey(row.raw, row.alt);
        EXPECT_EQ(press.kind, row.kind);
        // Skips only this row's remaining checks; the loop goes on to the next.
        if (row.kind != Kind::Key) continue;
        EXPECT_EQ(press.virtualKey, row.virtualKey);
        EXPECT_EQ(press.character, row.character);
        EXPECT_EQ(press.modifiers.shift, row.shift);
        EXPECT_EQ(press.modifiers.control, row.control);
        EXPECT_EQ(press.modifiers.alt, row.altHeld);
    }
}

}  // namespace
