// The rule of what is shown as an escape, and the text it makes: always
// valid UTF-8 without a control, and never the same for two texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/shown_text.h"

namespace {

using platform::ShownAs;

// Reads the escapes back into bytes; for texts that hold no backslash the
// escapes are the only ones.
std::string unescaped(const std::string &shown) {
    std::string bytes;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != '\\' || i + 1 >= shown.size()) {
            bytes += shown[i];
            continue;
        }
        const char kind = shown[++i];
        if (kind == 't') bytes += '\t';
        if (kind == 'n') bytes += '\n';
        if (kind == 'r') bytes += '\r';
        if (kind == 'x' && i + 2 < shown.size()) {
            bytes += static_cast<char>(std::stoi(shown.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
    }
    return bytes;
}

bool isCleanUtf8(const std::string &text) {
    for (std::size_t i = 0; i < text.size();) {
        const platform::TextUnit unit = platform::unitAt(text, i);
        if (!unit.valid || unit.shown != ShownAs::Itself) return false;
        i += unit.bytes.size();
    }
    return true;
}

TEST(ShownText, EachCharacterIsShownAsItselfOrEscapedByOneRule) {
    struct Row {
        char32_t c;
        ShownAs shown;
    };
    // The edges of every range the rule escapes.
    const std::vector<Row> rows = {
        {0x00, ShownAs::Escape},   {0x1F, ShownAs::Escape},   {0x20, ShownAs::Itself},   {0x7E, ShownAs::Itself},
        {0x7F, ShownAs::Escape},   {0x80, ShownAs::Escape},   {0x9F, ShownAs::Escape},   {0xA0, ShownAs::Itself},
        {0x200D, ShownAs::Itself}, {0x200E, ShownAs::Escape}, {0x200F, ShownAs::Escape}, {0x2010, ShownAs::Itself},
        {0x2027, ShownAs::Itself}, {0x2028, ShownAs::Escape}, {0x202E, ShownAs::Escape}, {0x202F, ShownAs::Itself},
        {0x2065, ShownAs::Itself}, {0x2066, ShownAs::Escape}, {0x2069, ShownAs::Escape}, {0x206A, ShownAs::Itself},
        {0xFEFE, ShownAs::Itself}, {0xFEFF, ShownAs::Escape}, {0xFF00, ShownAs::Itself}, {0x10FFFF, ShownAs::Itself},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(static_cast<unsigned>(row.c));
        EXPECT_EQ(platform::shownAs(row.c), row.shown);
    }
}

TEST(ShownText, OptionsKeepTabsAndLineBreaksOnlyWhenAsked) {
    struct Row {
        const char *name;
        std::string text;
        platform::ShownOptions options;
        std::string shown;
    };
    const std::vector<Row> rows = {
        {"all escaped", "a\tb\nc\r\nd", {}, "a\\tb\\nc\\r\\nd"},
        {"tabs kept", "a\tb\nc", {true, false}, "a\tb\\nc"},
        {"breaks kept, written as newlines", "a\nb\r\nc\rd\t", {false, true}, "a\nb\nc\\rd\\t"},
        {"a return at the end is no break", "a\r", {false, true}, "a\\r"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::shownText(row.text, row.options), row.shown);
    }
}

TEST(ShownText, AnyBytesShowAsCleanTextThatTellsThemApart) {
    std::mt19937 random(20260101);
    std::vector<std::string> texts;
    std::string every;
    for (int b = 0; b < 256; ++b)
        if (b != '\\') every += static_cast<char>(b);
    texts.push_back(every);
    // Short texts of bytes that are likely to make and break sequences.
    const std::string pieces[] = {"\xC3", "\xA9", "\xE2\x80", "\xAE", "\xF0\x9F", "\x98\x80", "\xED\xA0\x80",
                                  "\xC2\x9B", "\x1B", "a", "\xFF", "\xC0\xAF", "\n", "\t", "\r"};
    for (int i = 0; i < 5000; ++i) {
        std::string text;
        const int length = static_cast<int>(random() % 6);
        for (int k = 0; k < length; ++k) text += pieces[random() % std::size(pieces)];
        texts.push_back(text);
    }
    for (const std::string &text : texts) {
        const std::string shown = platform::shownText(text);
        ASSERT_TRUE(isCleanUtf8(shown)) << shown;
        ASSERT_EQ(unescaped(shown), text) << shown;
    }
}

}  // namespace
