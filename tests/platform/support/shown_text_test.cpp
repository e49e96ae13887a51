// The rule of what is shown as an escape, and the text it makes: always
// valid UTF-8 without a control or an invisible character, and never the
// same for two texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/shown_text.h"
#include "support/utf8.h"

namespace {

using platform::ShownAs;
using platform::ShownOptions;

// Gives one code point as its UTF-8 bytes. unescaped() uses it to turn a code point escape back
// into bytes, and the test of the whole code space uses it to make its input.
std::string utf8Of(char32_t c) {
    std::string out;
    platform::utf8::append(out, c);
    return out;
}

// Reads the escapes back into bytes.
std::string unescaped(const std::string &shown) {
    std::string bytes;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // A backslash that is the last character has no letter after it and is copied as it is,
        // which also keeps the read of the next character in range.
        if (shown[i] != '\\' || i + 1 >= shown.size()) {
            bytes += shown[i];
            continue;
        }
        // Steps onto the letter after the backslash. A letter that none of the cases below knows
        // adds nothing, so both characters are lost from the result.
        const char kind = shown[++i];
        if (kind == 't') bytes += '\t';
        if (kind == 'n') bytes += '\n';
        if (kind == 'r') bytes += '\r';
        if (kind == 'e') bytes += '\x1B';
        if (kind == '\\') bytes += '\\';
        // Both digits must be there. In "\x9b" the index stands on the x at 1, the digits are at 2
        // and 3, and they give the single byte 0x9B, not the character U+009B.
        if (kind == 'x' && i + 2 < shown.size()) {
            bytes += static_cast<char>(std::stoi(shown.substr(i + 1, 2), nullptr, 16));
            // Stops on the second digit, because the loop's own increment then moves past it.
            i += 2;
        }
        if (kind == 'u') {
            const std::size_t close = shown.find('}', i);
            bytes += utf8Of(static_cast<char32_t>(std::stoul(shown.substr(i + 2, close - i - 2), nullptr, 16)));
            i = close;
        }
    }
    return bytes;
}

// No unit of it is one the rule escapes, but the backslashes that start
// escapes.
bool isClean(const std::string &text) {
    for (std::size_t i = 0; i < text.size();) {
        // Reads the text in units rather than bytes, so a sequence of several bytes is judged as
        // one character. A backslash is let through although the rule escapes it, since every
        // escape in shown text starts with one. An empty text passes.
        const platform::TextUnit unit = platform::unitAt(text, i);
        if (!unit.valid || (unit.shown != ShownAs::Itself && unit.codePoint != '\\')) return false;
        // The loop has no other step, so the unit's own length must carry it to the start of the
        // next one.
        i += unit.bytes.size();
    }
    return true;
}

// Asks shownAs() about single code points, with no text around them. What depends on neighbours,
// such as a combining mark with nothing to join, is tested through shownText() further down.
TEST(ShownText, EachCharacterIsShownAsItselfOrEscapedByOneRule) {
    struct Row {
        const char *what;
        char32_t c;
        ShownAs shown;
    };
    // Several rows sit on both sides of a border: 0x1F and 0x20, 0x7E and 0x7F, 0x9F and 0xA0,
    // 0x202E and 0x202F. A range in the rule that is off by one fails here.
    const std::vector<Row> rows = {
        {"zero width space", 0x200B, ShownAs::Escape},
        {"zero width non-joiner", 0x200C, ShownAs::Escape},
        {"zero width joiner", 0x200D, ShownAs::Escape},
        {"right-to-left override", 0x202E, ShownAs::Escape},
        {"left-to-right embedding", 0x202A, ShownAs::Escape},
        {"pop directional formatting", 0x202C, ShownAs::Escape},
        {"left-to-right mark", 0x200E, ShownAs::Escape},
        {"right-to-left mark", 0x200F, ShownAs::Escape},
        {"Arabic letter mark", 0x061C, ShownAs::Escape},
        {"left-to-right isolate", 0x2066, ShownAs::Escape},
        {"pop directional isolate", 0x2069, ShownAs::Escape},
        {"word joiner", 0x2060, ShownAs::Escape},
        {"function application", 0x2061, ShownAs::Escape},
        {"invisible plus", 0x2064, ShownAs::Escape},
        {"unassigned but ignorable", 0x2065, ShownAs::Escape},
        {"combining grapheme joiner", 0x034F, ShownAs::Escape},
        {"soft hyphen", 0x00AD, ShownAs::Escape},
        {"Hangul filler", 0x3164, ShownAs::Escape},
        {"Hangul choseong filler", 0x115F, ShownAs::Escape},
        {"halfwidth Hangul filler", 0xFFA0, ShownAs::Escape},
        {"Mongolian vowel separator", 0x180E, ShownAs::Escape},
        {"tag letter A", 0xE0041, ShownAs::Escape},
        {"cancel tag", 0xE007F, ShownAs::Escape},
        {"variation selector 16", 0xFE0F, ShownAs::Escape},
        {"variation selector 17", 0xE0100, ShownAs::Escape},
        {"byte order mark", 0xFEFF, ShownAs::Escape},
        {"line separator", 0x2028, ShownAs::Escape},
        {"paragraph separator", 0x2029, ShownAs::Escape},
        {"interlinear annotation anchor", 0xFFF9, ShownAs::Escape},
        {"NUL", 0x00, ShownAs::Escape},
        {"ESC", 0x1B, ShownAs::Escape},
        {"unit separator", 0x1F, ShownAs::Escape},
        {"DEL", 0x7F, ShownAs::Escape},
        {"first C1 control", 0x80, ShownAs::Escape},
        {"CSI", 0x9B, ShownAs::Escape},
        {"last C1 control", 0x9F, ShownAs::Escape},
        {"backslash", '\\', ShownAs::Escape},
        {"blank", 0x20, ShownAs::Itself},
        {"tilde", 0x7E, ShownAs::Itself},
        {"no-break space", 0xA0, ShownAs::Itself},
        {"e acute", 0xE9, ShownAs::Itself},
        {"combining acute accent", 0x0301, ShownAs::Itself},
        {"hyphen", 0x2010, ShownAs::Itself},
        {"narrow no-break space", 0x202F, ShownAs::Itself},
        {"Hebrew letter alef", 0x05D0, ShownAs::Itself},
        {"Arabic letter alef", 0x0627, ShownAs::Itself},
        {"CJK ideograph", 0x6F22, ShownAs::Itself},
        {"Hangul syllable", 0xAC00, ShownAs::Itself},
        {"emoji", 0x1F600, ShownAs::Itself},
        {"private use", 0xE000, ShownAs::Itself},
        {"the last code point", 0x10FFFF, ShownAs::Itself},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(platform::shownAs(row.c), row.shown);
    }
}

TEST(ShownText, EscapesNameTheBytesOfControlsAndTheCodePointsOfCharacters) {
    struct Row {
        const char *what;
        // Built from a literal, so a NUL would end the text early; the test of all byte values
        // below covers NUL instead.
        std::string text;
        ShownOptions options;
        std::string shown;
    };
    const ShownOptions plain{};
    const ShownOptions ascii{.ascii = true};
    const ShownOptions columns{.tabs = true, .columnEscapes = true};
    const std::vector<Row> rows = {
        {"a zero width space inside a name", "libc\u200B.so.6", plain, "libc\\u{200B}.so.6"},
        {"a right-to-left override", "bidi\u202Eos.exe", plain, "bidi\\u{202E}os.exe"},
        {"a return to write over the line", "cr\rOVERWRITE.so", plain, "cr\\rOVERWRITE.so"},
        {"a literal backslash is no escape", "lib\\x41.so", plain, "lib\\\\x41.so"},
        {"ESC, BEL and a newline", "a\x1B[31m\x07\n", plain, "a\\e[31m\\x07\\n"},
        {"tab", "a\tb", plain, "a\\tb"},
        {"DEL", "x\x7Fy", plain, "x\\x7fy"},
        {"a C1 control by its bytes", "a\xC2\x9B" "2J", plain, "a\\xc2\\x9b2J"},
        {"a C1 byte alone", "a\x9B", plain, "a\\x9b"},
        {"bytes that are no UTF-8", "lat\xE9\xFF", plain, "lat\\xe9\\xff"},
        {"an overlong form, byte by byte", "\xC0\xAF", plain, "\\xc0\\xaf"},
        {"the other bidi controls", "\u061C\u200E\u200F\u202A\u2066\u2069", plain,
         "\\u{061C}\\u{200E}\\u{200F}\\u{202A}\\u{2066}\\u{2069}"},
        {"joiners, word joiner, invisible operators", "\u200C\u200D\u2060\u2062\u2064", plain,
         "\\u{200C}\\u{200D}\\u{2060}\\u{2062}\\u{2064}"},
        {"grapheme joiner, soft hyphen, Hangul filler", "a\u034F\u00AD\u3164", plain, "a\\u{034F}\\u{00AD}\\u{3164}"},
        {"a tag and a variation selector", "x\U000E0041\uFE0F", plain, "x\\u{E0041}\\u{FE0F}"},
        {"a combining mark joins its letter", "e\u0301x", plain, "e\u0301x"},
        {"a combining mark with nothing to join", "\u0301x", plain, "\\u{0301}x"},
        {"a combining mark after an escape", "\x01\u0301", plain, "\\x01\\u{0301}"},
        {"a combining mark after a kept tab", "a\t\u0301", {.tabs = true}, "a\t\\u{0301}"},
        {"letters, markup and blanks stay", "caf\u00E9 <b>&amp;  \u6F22", plain, "caf\u00E9 <b>&amp;  \u6F22"},
        {"tabs kept", "a\tb\nc", {.tabs = true}, "a\tb\\nc"},
        {"breaks kept, written as newlines", "a\nb\r\nc\rd\t", {.lineBreaks = true}, "a\nb\nc\\rd\\t"},
        {"a return at the end is no break", "a\r", {.lineBreaks = true}, "a\\r"},
        {"for ASCII, every other character by its code point", "caf\u00E9 \u20AC\U0001F600", ascii,
         "caf\\u{00E9} \\u{20AC}\\u{1F600}"},
        {"for ASCII, controls and bad bytes as ever", "\x1B\xFF\\", ascii, "\\e\\xff\\\\"},
        {"a list owner's escapes of a tab and a backslash stand", "tab\\there\t1\tback\\\\slash", columns,
         "tab\\there\t1\tback\\\\slash"},
        {"an escaped backslash before a t is no tab", "a\\\\tb", columns, "a\\\\tb"},
        {"any other backslash is escaped as ever", "\\x41\\u{202E}\\", columns, "\\\\x41\\\\u{202E}\\\\"},
        {"other controls as ever", "a\x1B\x01\xFF", columns, "a\\e\\x01\\xff"},
        {"a combining mark after a column escape", "\\t\u0301", columns, "\\t\\u{0301}"},
        {"without the option they are escaped again", "a\\tb\\\\", {.tabs = true}, "a\\\\tb\\\\\\\\"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(platform::shownText(row.text, row.options), row.shown);
    }
}

TEST(ShownText, AnyBytesShowAsCleanTextThatTellsThemApart) {
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    std::mt19937 random(20260101);
    std::vector<std::string> texts;
    std::string every;
    // All byte values in rising order, NUL included. No lead byte is followed by a continuation
    // byte here, so every byte from 0x80 up is invalid on its own.
    for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
    texts.push_back(every);
    // Short texts of bytes that are likely to make and break sequences, and
    // of what looks like escapes.
    const std::string pieces[] = {"\xC3", "\xA9", "\xE2\x80", "\xAE", "\xF0\x9F", "\x98\x80", "\xED\xA0\x80",
                                  "\xC2\x9B", "\x1B", "a", "\xFF", "\xC0\xAF", "\n", "\t", "\r", "\\", "x41",
                                  "u{202E}", "\xE2\x80\x8B", "\xCC\x81", "\xF3\xA0\x81\x81", "e"};
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        // Zero to six pieces, so the empty text occurs too. Neighbouring pieces may join:
        // "\xE2\x80" and "\xAE" make U+202E, while a backslash and "x41" only look like an escape
        // and must come back as four plain characters.
        const int length = static_cast<int>(random() % 7);
        for (int k = 0; k < length; ++k) text += pieces[random() % std::size(pieces)];
        texts.push_back(text);
    }
    for (const std::string &text : texts) {
        const std::string shown = platform::shownText(text);
        ASSERT_TRUE(isClean(shown)) << shown;
        ASSERT_EQ(unescaped(shown), text) << shown;
        const std::string ascii = platform::shownText(text, ShownOptions{.ascii = true});
        // The range leaves out controls, DEL and all bytes from 0x80 up, whether char is signed or
        // not: such a byte is either negative or above 0x7F.
        for (const char c : ascii) ASSERT_TRUE(c >= 0x20 && c < 0x7F) << ascii;
        ASSERT_EQ(unescaped(ascii), text) << ascii;
    }
}

// A list's owner escapes each tab and backslash inside a column and joins
// the columns with tabs; with column escapes, the item shows each column as
// the rule shows it alone, between column breaks.
TEST(ShownText, AnItemOfEscapedColumnsShowsEachColumnAsTheRuleDoes) {
    std::mt19937 random(20260102);
    const std::string pieces[] = {"\t", "\\", "t", "\\t", "x41", "\x1B", "\xFF", "\xCC\x81", "\xE2\x80\xAE",
                                  "\n", "a", "u{202E}", "\xC3", "\xA9"};
    // Plays the list's owner: a tab becomes a backslash and a t, a backslash becomes two, and all
    // else stays raw, newlines and bad bytes included. After this, a real tab in the item can only
    // be a break between columns.
    const auto escaped = [](const std::string &column) {
        std::string out;
        for (const char c : column) {
            if (c == '\t' || c == '\\') out += '\\';
            out += c == '\t' ? 't' : c;
        }
        return out;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string item, expected;
        const int count = 1 + static_cast<int>(random() % 4);
        for (int k = 0; k < count; ++k) {
            std::string column;
            // A length of zero gives an empty column, so an item can start or end with a tab or
            // hold several in a row.
            const int length = static_cast<int>(random() % 6);
            for (int n = 0; n < length; ++n) column += pieces[random() % std::size(pieces)];
            item += (k > 0 ? "\t" : "") + escaped(column);
            expected += (k > 0 ? "\t" : "") + platform::shownText(column);
        }
        ASSERT_EQ(platform::shownText(item, ShownOptions{.tabs = true, .columnEscapes = true}), expected) << item;
    }
}

TEST(ShownText, EveryCharacterShownAsItselfIsOneTheRuleKeeps) {
    // Through the whole code space: what shownText keeps is exactly what
    // shownAs keeps (after a letter, so that marks have one to join).
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        // Surrogates are not characters and have no valid UTF-8 form, so there is no text to make
        // for them.
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const std::string text = "a" + utf8Of(c);
        const bool kept = platform::shownText(text) == text;
        ASSERT_EQ(kept, platform::shownAs(c) == ShownAs::Itself) << std::hex << static_cast<unsigned>(c);
    }
}

}  // namespace
