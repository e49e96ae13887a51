// Keys as ncurses reads them, turned into the window system's keys.
#include <ncursesw/curses.h>

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>
#include <vector>

#include "presentation/terminal/keys.h"

namespace {

using platform::terminal::decodeKey;
using platform::terminal::KeyPress;
using platform::terminal::RawKey;
using platform::terminal::takeCharacter;
using Kind = KeyPress::Kind;

// One call of decodeKey with what must come out of it. Everything after kind is compared only when
// kind is Key; in the other rows those fields are just filled with zeros.
struct Row {
    const char *name;
    // The flag separates curses' key codes from characters, as their numbers overlap: KEY_DOWN is
    // 258, which as a character would be U+0102.
    RawKey raw;
    // Goes in as decodeKey's second argument, whereas altHeld is the modifier expected to come
    // out.
    bool alt;
    Kind kind;
    WORD virtualKey;
    // Zero where the key types nothing, as with Tab or an arrow; Ctrl+A still carries its control
    // character, 0x01.
    char16_t character;
    bool shift, control, altHeld;
};

TEST(TerminalKeys, ReadKeysBecomeVirtualKeysWithTheirCharacters) {
    const auto ch = [](wint_t c) { return RawKey{false, c}; };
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
        // A press of another kind is judged by its kind alone, so this table says nothing of the
        // key or modifiers left in it.
        if (row.kind != Kind::Key) continue;
        EXPECT_EQ(press.virtualKey, row.virtualKey);
        EXPECT_EQ(press.character, row.character);
        EXPECT_EQ(press.modifiers.shift, row.shift);
        EXPECT_EQ(press.modifiers.control, row.control);
        EXPECT_EQ(press.modifiers.alt, row.altHeld);
    }
}

// What an ESC and the keys behind it are, by what arrived in one go: each
// row's keys arrive in groups, the next only once the reader has taken
// every press of the ones before (so, for the reader, after ncurses' wait
// for the rest of a sequence).
TEST(TerminalKeys, AnEscapeIsAltWithTheKeyInItsReadUnlessThatKeyIsAControlCharacter) {
    const RawKey esc{false, 0x1B};
    // DEL and ncurses' Backspace must both come out as VK_BACK, but behind an ESC in the same
    // group only the second takes Alt. That difference is why both are in the table.
    const RawKey del{false, 0x7F};
    const RawKey backspace{true, static_cast<wint_t>(KEY_BACKSPACE)};  // ncurses' own, where DEL is the Backspace key
    const auto ch = [](wint_t c) { return RawKey{false, c}; };
    struct Press {
        Kind kind;
        WORD virtualKey;
        bool alt;
    };
    const Press escape{Kind::Key, VK_ESCAPE, false};
    const Press back{Kind::Key, VK_BACK, false};
    // Each inner vector is one group. Groups and presses need not match in number: {esc, del} is
    // one group giving two presses, while {esc, backspace} is two keys giving one.
    struct Arrivals {
        const char *name;
        std::vector<std::vector<RawKey>> arrivals;
        std::vector<Press> presses;
    };
    // All three fields of a Press are compared here whatever its kind, so the Alt+F4 row also
    // requires a Close press to carry virtual key 0 and no Alt.
    const std::vector<Arrivals> rows = {
        {"an ESC alone is Escape", {{esc}}, {escape}},
        {"Escape, then DEL in a later read: two keys", {{esc}, {del}}, {escape, back}},
        {"ESC and DEL in one go: still two keys, DEL being a control character", {{esc, del}}, {escape, back}},
        {"ESC and ncurses' Backspace in one go: Alt+Backspace", {{esc, backspace}}, {{Kind::Key, VK_BACK, true}}},
        {"Escape, then ncurses' Backspace in a later read: two keys", {{esc}, {backspace}}, {escape, back}},
        {"ESC and ^H in one go: two keys", {{esc, ch(0x08)}}, {escape, back}},
        {"ESC and a letter: Alt with it", {{esc, ch(L'l')}}, {{Kind::Key, 'L', true}}},
        {"ESC and Enter: two keys", {{esc, ch(L'\r')}}, {escape, {Kind::Key, VK_RETURN, false}}},
        {"ESC and Tab: two keys", {{esc, ch(L'\t')}}, {escape, {Kind::Key, VK_TAB, false}}},
        {"two ESCs and a letter: Escape, then Alt with the letter", {{esc, esc, ch(L'c')}},
         {escape, {Kind::Key, 'C', true}}},
        {"ESC and F4: Alt+F4", {{esc, {true, static_cast<wint_t>(KEY_F(4))}}}, {{Kind::Close, 0, false}}},
        {"the keys after the pair are read in turn", {{esc, del, ch(L'x')}}, {escape, back, {Kind::Key, 'X', false}}},
    };
    for (const Arrivals &row : rows) {
        SCOPED_TRACE(row.name);
        // A new reader for each row, but the same one across the row's groups, so that whatever it
        // keeps between calls is tested and nothing passes from row to row.
        platform::terminal::KeyReader reader;
        std::vector<RawKey> arrived;
        // Index of the next key to hand out. Keys taken stay in arrived, so the index remains
        // right when another group is appended.
        std::size_t taken = 0;
        // Captures by reference, so it sees groups added later. An empty result means only that
        // nothing is waiting now.
        const auto read = [&]() -> std::optional<RawKey> {
            if (taken == arrived.size()) return std::nullopt;
            return arrived[taken++];
        };
        std::vector<Press> presses;
        for (const std::vector<RawKey> &group : row.arrivals) {
            arrived.insert(arrived.end(), group.begin(), group.end());
            // Runs until the reader has no press to give, and only then does the next group
            // arrive. With {{esc}, {del}} the Escape must therefore come out while DEL is not yet
            // there to be read.
            while (const std::optional<KeyPress> press = reader.next(read))
                presses.push_back({press->kind, press->virtualKey, press->modifiers.alt});
        }
        // Fatal, because the loop below uses one index for both vectors and would run past the
        // shorter one.
        ASSERT_EQ(presses.size(), row.presses.size());
        for (std::size_t i = 0; i < presses.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(presses[i].kind, row.presses[i].kind);
            EXPECT_EQ(presses[i].virtualKey, row.presses[i].virtualKey);
            EXPECT_EQ(presses[i].alt, row.presses[i].alt);
        }
    }
}

// The locale the terminal's bytes are read in, for the test's time.
class Utf8Locale {
public:
    // Calling setlocale with a null pointer only asks for the current name. It is copied into a
    // string before the second call, which may overwrite the buffer returned. If that second call
    // fails, the locale stays as it was.
    Utf8Locale() : before_(std::setlocale(LC_CTYPE, nullptr)) { ok_ = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr; }
    // Runs also when a failed ASSERT leaves the test early, so later tests in the process get
    // their locale back.
    ~Utf8Locale() { std::setlocale(LC_CTYPE, before_.c_str()); }
    // A copy would put the old locale back at its own end, while the original was still in use.
    Utf8Locale(const Utf8Locale &) = delete;
    Utf8Locale &operator=(const Utf8Locale &) = delete;
    bool ok() const { return ok_; }

private:
    std::string before_;
    bool ok_ = false;
};

TEST(TerminalKeys, BytesBecomeCharactersAndAByteOfNoneTakesNoOtherWithIt) {
    // Has to outlive every takeCharacter call below, so it is declared first and lasts to the end
    // of the test.
    const Utf8Locale locale;
    ASSERT_TRUE(locale.ok()) << "no C.UTF-8 locale";
    struct Case {
        const char *name;
        // The NUL row gives its length explicitly, since a bare literal would end at the NUL.
        std::string bytes;
        std::wstring characters;
        std::string left;  // the start of a character, kept for the rest of it
    };
    // Literals are split before "c" because a hex escape swallows every hex digit after it:
    // "\x1Bc" would be the single value 0x1BC. In "\xE2\x82\x1B" "c", E2 calls for two
    // continuation bytes and 1B is not one, so E2 82 is dropped while ESC and c both survive.
    const std::vector<Case> cases = {
        {"ASCII", "lq", L"lq", ""},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", L"\u00e9\u20ac", ""},
        {"a stray 0xFF, then Alt+C", "\xFF\x1B" "c", L"\x1b" L"c", ""},
        {"stray bytes, then a letter", "\xFF\xFE\xFF" "c", L"c", ""},
        {"Latin-1, then Alt+C", "\xE9\x1B" "c", L"\x1b" L"c", ""},
        {"UTF-8 cut short, then Alt+C", "\xE2\x82\x1B" "c", L"\x1b" L"c", ""},
        {"a continuation byte alone", "\x80" "a", L"a", ""},
        {"a NUL", std::string("\0a", 2), std::wstring(L"\0a", 2), ""},
        {"the start of a character, the rest to come", "a\xE2\x82", L"a", "\xE2\x82"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A working copy, since takeCharacter removes from the string what it has dealt with.
        std::string bytes = c.bytes;
        // The loop below tests whether there is a character, not its value, so a NUL is appended
        // like any other and does not end it.
        std::wstring read;
        while (const std::optional<wchar_t> character = takeCharacter(bytes)) read += *character;
        EXPECT_EQ(read, c.characters);
        // Tells dropped bytes from kept ones: the lone 0x80 must be gone, while the unfinished E2
        // 82 must still be there.
        EXPECT_EQ(bytes, c.left);
    }
    // Carries on from the last row: with AC added, the kept E2 82 becomes E2 82 AC, the euro sign
    // U+20AC. Had the start been thrown away, AC would be a stray continuation byte.
    std::string rest = "\xE2\x82";
    rest += "\xAC";
    EXPECT_EQ(takeCharacter(rest), std::optional<wchar_t>(L'\u20ac')) << "the character finished by a later read";
}

}  // namespace
