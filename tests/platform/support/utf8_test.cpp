// The platform's UTF-8 decoder against an oracle of another kind: a prefix is
// a character exactly when the bits it carries, encoded again in the one
// shortest form, give that prefix back and name a Unicode scalar value.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/utf8.h"

namespace {

using platform::utf8::decodeAt;
using platform::utf8::Decoded;

// The oracle borrows the platform's own encoder through this, so its verdicts hold only while the
// encoder is right; the literal rows of the first test below pin that down.
std::string encode(char32_t c) {
    std::string out;
    platform::utf8::append(out, c);
    return out;
}

// What the first bytes of `text` must decode to.
Decoded oracle(const std::string &text) {
    // Where plain char is signed, 0xC3 would be negative and pass for ASCII in the comparisons
    // below.
    const auto lead = static_cast<unsigned char>(text[0]);
    // Continuation bytes and 0xF8 upwards get 0, meaning no character starts here. 0xC0, 0xC1 and
    // 0xF5 to 0xF7 still get a length and are turned down by the later checks.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xC0 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 0;
    if (length == 0 || length > text.size()) return Decoded{};
    // The shift leaves the lead byte's payload mask: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4.
    // For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    // The top two bits are dropped unchecked. C3 41 gives 0xC1, which encodes as C3 81, so the
    // comparison below rejects it.
    for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    const bool scalar = value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
    // An overlong form fails here: C0 AF carries 0x2F, which encodes as one byte. The scalar test
    // comes first, so surrogates and values past U+10FFFF never reach the encoder.
    if (!scalar || encode(value) != text.substr(0, length)) return Decoded{};
    return Decoded{value, length, true};
}

// A failed ASSERT leaves only this function, so the loops that call it carry on.
void expectAsOracle(const std::string &text) {
    const Decoded want = oracle(text);
    const Decoded got = decodeAt(text, 0);
    ASSERT_EQ(got.valid, want.valid) << testing::PrintToString(text);
    ASSERT_EQ(got.length, want.length) << testing::PrintToString(text);
    if (want.valid) {
        ASSERT_EQ(got.codePoint, want.codePoint) << testing::PrintToString(text);
    }
}

TEST(Utf8, EncodesTheEdgesOfEachForm) {
    const std::vector<std::pair<char32_t, std::string>> rows = {
        {U'\u007F', "\x7F"},
        {U'\u0080', "\xC2\x80"},
        {U'\u07FF', "\xDF\xBF"},
        {U'\u0800', "\xE0\xA0\x80"},
        {U'\uFFFF', "\xEF\xBF\xBF"},
        {U'\U00010000', "\xF0\x90\x80\x80"},
        {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
    };
    for (const auto &[c, bytes] : rows) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_EQ(encode(c), bytes);
    }
}

TEST(Utf8, TheEdgesOfEachFormDecodeOrStandAlone) {
    struct Row {
        const char *what;
        std::string text;
        Decoded decoded;
    };
    // An empty `{}` expects a default Decoded, whose length is compared too. NUL needs the counted
    // constructor, since a literal would end at it.
    const std::vector<Row> rows = {
        {"an overlong slash", "\xC0\xAF", {}},
        {"a surrogate", "\xED\xA0\x80", {}},
        {"the last before the surrogates", "\xED\x9F\xBF", {0xD7FF, 3, true}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {}},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", {0x10FFFF, 4, true}},
        {"an overlong 3-byte form", "\xE0\x9F\xBF", {}},
        {"U+0800", "\xE0\xA0\x80", {0x800, 3, true}},
        {"an overlong 4-byte form", "\xF0\x8F\xBF\xBF", {}},
        {"U+10000", "\xF0\x90\x80\x80", {0x10000, 4, true}},
        {"U+0080", "\xC2\x80", {0x80, 2, true}},
        {"a stray continuation byte", "\x80", {}},
        {"a sequence cut short", "\xE2\x82", {}},
        {"a lead byte before ASCII", "\xC3" "A", {}},
        {"never a lead byte", "\xFF", {}},
        {"ASCII", "A", {'A', 1, true}},
        {"NUL", std::string(1, '\0'), {0, 1, true}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const Decoded got = decodeAt(row.text, 0);
        EXPECT_EQ(got.valid, row.decoded.valid);
        EXPECT_EQ(got.length, row.decoded.length);
        if (row.decoded.valid) {
            EXPECT_EQ(got.codePoint, row.decoded.codePoint);
        }
    }
}

TEST(Utf8, DecodesFromInsideATextAndNeverReadsPastItsEnd) {
    const std::string text = "a\xE2\x82\xAC";
    EXPECT_EQ(decodeAt(text, 1).codePoint, U'\u20AC');
    // A lead byte at the very end of a view over a longer buffer.
    const std::string_view cut = std::string_view(text).substr(0, 3);
    // The missing byte AC still lies in memory behind the view, so a decoder that ignored the
    // view's size would find a whole euro sign.
    EXPECT_FALSE(decodeAt(cut, 1).valid);
    EXPECT_EQ(decodeAt(cut, 1).length, 1u);
}

TEST(Utf8, AgreesWithTheOracleOnEveryCharacterAndEveryShortSequence) {
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        expectAsOracle(encode(c));
    }
    std::string text(3, '\0');
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) {
            text.assign({static_cast<char>(a), static_cast<char>(b)});
            expectAsOracle(text);
            // Below 0xE0 a lead byte takes at most one more byte, so a third could not change the
            // result.
            for (int c = 0; c < 256 && a >= 0xE0; ++c) {
                text.assign({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
                expectAsOracle(text);
                if (a < 0xF0) continue;
                // These sit on both sides of each edge of the continuation range 0x80 to 0xBF,
                // plus the byte extremes, sparing a full fourth loop.
                for (const int d : {0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xFF}) {
                    text.assign({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)});
                    expectAsOracle(text);
                }
            }
        }
}

}  // namespace
