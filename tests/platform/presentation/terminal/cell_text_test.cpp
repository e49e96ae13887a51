// Text from the system as terminal cells: nothing that could steer the
// terminal gets through, valid UTF-8 keeps its characters and widths.
#include <clocale>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/terminal/cell_text.h"
#include "support/shown_text.h"
#include "support/utf8.h"

namespace {

using platform::terminal::Glyph;
using platform::terminal::glyphsOf;
using platform::terminal::textCells;
using platform::terminal::TextOptions;
using platform::terminal::widthOf;

class CellText : public ::testing::Test {
protected:
    // A C program starts in the "C" locale, where wide-character functions such as wcwidth know
    // little beyond ASCII. A system without C.UTF-8 fails here, before the test body runs. The
    // setting holds for the whole process.
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
};

// The glyphs written out: a wide one as "[c]", a mnemonic as "_c", a kept line break as "|".
std::string shown(const std::vector<Glyph> &glyphs) {
    std::string out;
    for (const Glyph &g : glyphs) {
        // The kept break comes first because it is the one control character a glyph may hold; "|"
        // keeps the expected text on one line.
        if (g.text == L"\n") {
            out += '|';
            continue;
        }
        std::string text;
        // A glyph can hold several code points, such as a letter and its combining mark, so all
        // are appended before the width is looked at.
        for (wchar_t c : g.text) platform::utf8::append(text, static_cast<char32_t>(c));
        if (g.mnemonic) out += '_';
        // Brackets also occur as plain text, as in "\e[31m". The row's width tells the two apart:
        // a bracketed wide character counts 2 cells, a literal bracket 1.
        out += g.width == 2 ? "[" + text + "]" : text;
    }
    return out;
}

struct Row {
    const char *name;
    std::string text;
    TextOptions options;
    std::string shown;
    // Counted in cells, not bytes: "caf\xc3\xa9" is five bytes and four cells, and a kept line
    // break takes none.
    int width;
};

TEST_F(CellText, ControlsAndBadBytesBecomeVisibleEscapes) {
    const TextOptions plain{};
    // The positional values are unicode, mnemonics and lineBreaks, in that order. `plain` keeps
    // the defaults, under which accented letters stay and line breaks are escaped.
    const TextOptions ascii{false, false, false};
    const TextOptions label{true, true, false};
    const TextOptions lines{true, false, true};
    const TextOptions columns{.columnEscapes = true};
    const std::vector<Row> rows = {
        {"a zero width space would hide in its neighbour's cell", "libc\u200b.so.6", plain, "libc\\u{200B}.so.6", 17},
        {"plain ASCII stays", "libc.so.6", plain, "libc.so.6", 9},
        {"colour change", "a\x1b[31mb", plain, "a\\e[31mb", 8},
        {"cursor movement and title", "\x1b]0;t\x07\x1b[2J", plain, "\\e]0;t\\x07\\e[2J", 15},
        {"tab, newline, return", "a\tb\nc\rd", plain, "a\\tb\\nc\\rd", 10},
        {"delete", "x\x7fy", plain, "x\\x7fy", 6},
        {"C1 control encoded (CSI)", "a\xc2\x9b" "31m", plain, "a\\xc2\\x9b31m", 12},
        {"C1 byte alone", "a\x9b" "31m", plain, "a\\x9b31m", 8},
        {"truncated sequence", "ab\xe2\x94", plain, "ab\\xe2\\x94", 10},
        {"overlong slash", "\xc0\xaf", plain, "\\xc0\\xaf", 8},
        {"surrogate", "\xed\xa0\x80", plain, "\\xed\\xa0\\x80", 12},
        {"past U+10FFFF", "\xf4\x90\x80\x80", plain, "\\xf4\\x90\\x80\\x80", 16},
        {"right-to-left override", "a\xe2\x80\xae" "b", plain, "a\\u{202E}b", 10},
        {"a backslash reads as no escape", "lib\\x41", plain, "lib\\\\x41", 8},
        {"Latin-1 byte", "caf\xe9", plain, "caf\\xe9", 7},
        {"accented letters", "caf\xc3\xa9", plain, "caf\xc3\xa9", 4},
        {"wide characters take two cells", "\xe6\xbc\xa2\xe5\xad\x97", plain, "[\xe6\xbc\xa2][\xe5\xad\x97]", 4},
        {"combining mark joins its letter", "e\xcc\x81x", plain, "e\xcc\x81x", 2},
        {"combining mark with nothing to join", "\xcc\x81", plain, "\\u{0301}", 8},
        {"combining mark after an escape", "\x01\xcc\x81", plain, "\\x01\\u{0301}", 12},
        {"non-ASCII where the terminal has no UTF-8", "caf\xc3\xa9", ascii, "caf\\u{00E9}", 11},
        {"mnemonic", "&List differences", label, "_List differences", 16},
        {"doubled ampersand", "a && b", label, "a & b", 5},
        {"mnemonic on an escape", "&\x1b" "x", label, "_\\ex", 3},
        {"ampersand kept without mnemonics", "a&b", plain, "a&b", 3},
        {"line breaks kept", "one\ntwo\r\nthree", lines, "one|two|three", 11},
        {"a lone return is no break", "a\rb", lines, "a\\rb", 4},
        {"a list owner's escapes of a tab and a backslash stand", "tab\\there\\\\x", columns, "tab\\there\\\\x",
         12},
        {"any other backslash is escaped as ever", "a\\x41\\", columns, "a\\\\x41\\\\", 8},
        {"a combining mark after a column escape", "\\t\xcc\x81", columns, "\\t\\u{0301}", 10},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<Glyph> glyphs = glyphsOf(row.text, row.options);
        EXPECT_EQ(shown(glyphs), row.shown);
        EXPECT_EQ(widthOf(glyphs), row.width);
        // Lists measure their items without making glyphs; plain ASCII takes a shortcut there.
        if (!row.options.mnemonics && !row.options.lineBreaks) {
            // textCells has no parameter for mnemonics or line breaks, so only rows without them
            // can be compared. A difference here would mean a list reserves another width than its
            // glyphs fill.
            EXPECT_EQ(textCells(row.text, row.options.unicode, row.options.columnEscapes), row.width)
                << "measured without glyphs";
        }
        for (const Glyph &g : glyphs)
            for (wchar_t c : g.text) {
                if (g.text == L"\n") continue;
                // Covers the C0 controls, DEL and the C1 range up to 0x9F. The check reads the
                // glyphs themselves, so it holds even where a row's expected text is wrong.
                EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c <= 0x9F)) << "control " << static_cast<int>(c);
            }
    }
}

// The escapes are the platform's, the very text the Qt presentation shows
// (support/shown_text.h), wherever this terminal can show the rest.
TEST_F(CellText, EscapesAreTheOnesEveryPresentationShows) {
    struct Same {
        const char *name;
        std::string text;
        std::string shown;
    };
    // One expected text serves both renderers because no row here has a wide character, a mnemonic
    // or a kept break, so shown() adds no marks of its own.
    const std::vector<Same> rows = {
        {"U+200B to U+200D", "libc\u200b\u200c\u200d.so", "libc\\u{200B}\\u{200C}\\u{200D}.so"},
        {"U+202E", "bidi\u202eos.exe", "bidi\\u{202E}os.exe"},
        {"the other bidi controls", "\u200e\u200f\u202a\u202b\u202c\u202d\u2066\u2067\u2068\u2069",
         "\\u{200E}\\u{200F}\\u{202A}\\u{202B}\\u{202C}\\u{202D}\\u{2066}\\u{2067}\\u{2068}\\u{2069}"},
        {"U+061C", "a\u061cb", "a\\u{061C}b"},
        {"U+2060 to U+2064", "a\u2060\u2061\u2062\u2063\u2064", "a\\u{2060}\\u{2061}\\u{2062}\\u{2063}\\u{2064}"},
        {"U+034F", "a\u034fb", "a\\u{034F}b"},
        {"U+00AD", "lib\u00adc", "lib\\u{00AD}c"},
        {"U+3164", "\u3164.so", "\\u{3164}.so"},
        {"a tag character", "a\U000E0041", "a\\u{E0041}"},
        {"a variation selector", "a\ufe0f\U000E0100", "a\\u{FE0F}\\u{E0100}"},
        {"line separator and byte order mark", "\u2028\ufeff", "\\u{2028}\\u{FEFF}"},
        {"bytes that are no UTF-8", "lat\xe9\xff", "lat\\xe9\\xff"},
        {"C0 controls", "\x1b[31mred\x1b\x07\x1f", "\\e[31mred\\e\\x07\\x1f"},
        {"tab, newline, return", "a\tb\nc\rd", "a\\tb\\nc\\rd"},
        {"DEL and a C1 control", "x\x7f\xc2\x85y", "x\\x7f\\xc2\\x85y"},
        {"overlong, surrogate, past U+10FFFF", "\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80",
         "\\xc0\\xaf\\xed\\xa0\\x80\\xf4\\x90\\x80\\x80"},
        {"a cut sequence", "ab\xe2\x94", "ab\\xe2\\x94"},
        {"a backslash", "back\\slash", "back\\\\slash"},
        {"a lone combining mark", "\xcc\x81" "a", "\\u{0301}a"},
        {"letters stay", "caf\xc3\xa9 <b>&amp;", "caf\xc3\xa9 <b>&amp;"},
    };
    for (const Same &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(shown(glyphsOf(row.text)), row.shown);
        EXPECT_EQ(platform::shownText(row.text), row.shown);
    }
    // So are a list's columns, where the owner's "\t" and "\\" stand.
    for (const std::string text : {"tab\\there", "back\\\\slash", "a\\x41\\\\\\t\\", "\\\\\\\\t\\t\xcc\x81"}) {
        // Only agreement is checked here, with no expected text. The third text mixes a backslash
        // before "x", a doubled backslash, a "\t" pair and a lone backslash at the end, so both
        // sides must pair backslashes from the left in the same way.
        SCOPED_TRACE(text);
        EXPECT_EQ(shown(glyphsOf(text, TextOptions{.columnEscapes = true})),
                  platform::shownText(text, platform::ShownOptions{.columnEscapes = true}));
    }
    // Names that differ only in a byte that is no UTF-8 show apart.
    EXPECT_NE(shown(glyphsOf("odd\xfe")), shown(glyphsOf("odd\xff")));
    // Kept line breaks are the same breaks.
    EXPECT_EQ(shown(glyphsOf("one\ntwo\r\nx\ry", TextOptions{true, false, true})), "one|two|x\\ry");
    // shownText writes a kept break as a newline and turns "\r\n" into one, where shown() writes
    // "|"; hence the two expected strings. The lone return stays escaped in both.
    EXPECT_EQ(platform::shownText("one\ntwo\r\nx\ry", platform::ShownOptions{false, true}), "one\ntwo\nx\\ry");
}

TEST_F(CellText, EveryByteValueComesOutSafe) {
    std::string all;
    // Appending one char at a time keeps the zero byte, which a literal passed as a C string would
    // end at. In rising order no lead byte is followed by a continuation byte, so each byte from
    // 0x80 up is invalid on its own.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    for (bool unicode : {true, false}) {
        SCOPED_TRACE(unicode);
        // Line breaks are off, so even the newline must come out escaped and the check needs no
        // exception for it.
        for (const Glyph &g : glyphsOf(all, TextOptions{unicode, false, false}))
            for (wchar_t c : g.text) EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c <= 0x9F)) << static_cast<int>(c);
    }
}

}  // namespace
