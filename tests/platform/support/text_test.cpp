// The folded prefixes that sorted lists and module lookups compare first
// must order texts exactly as the whole comparison does, and the equality
// and hash that work on folded words must agree with it.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/text.h"

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

// Texts of a few bytes that fold alike, sit beside the capitals, or sort at
// the ends of the byte range, long enough to reach past both words of the
// prefix.
std::string randomText(std::mt19937 &random, const std::string &stem) {
    static const std::string alphabet = {'a',    'A',    'b',    'B',    'z',    'Z',    '@',    '[',    '`', '{',
                                         '~',    '0',    '\0',   '\x7f', '\x80', '\xc1', '\xda', '\xe1', '\xff'};
    std::string text = stem.substr(0, std::uniform_int_distribution<std::size_t>(0, stem.size())(random));
    const std::size_t extra = std::uniform_int_distribution<std::size_t>(0, 4)(random);
    for (std::size_t i = 0; i < extra; ++i)
        text += alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(random)];
    return text;
}

TEST(FoldedPrefix, OrdersTextsAsTheWholeComparisonDoes) {
    std::mt19937 random(20261222);
    for (const std::string stem : {"", "libqt6co", "LIBQT6CORE~1", "tvo00012_0", "abcdefghijklmnopqrstu"}) {
        for (int round = 0; round < 20000; ++round) {
            const std::string a = randomText(random, stem), b = randomText(random, stem);
            const int whole = sign(platform::compareNoCase(a, b));
            EXPECT_EQ(sign(platform::compareNoCase(platform::foldedPrefix(a), a, platform::foldedPrefix(b), b)), whole)
                << '"' << a << "\" against \"" << b << '"';
            EXPECT_EQ(platform::equalNoCase(a, b), whole == 0) << '"' << a << "\" against \"" << b << '"';
            EXPECT_EQ(platform::equalNoCase(platform::foldedPrefix(a), a, platform::foldedPrefix(b), b), whole == 0);
            EXPECT_EQ(platform::hashNoCase(platform::foldedPrefix(a), a), platform::hashNoCase(a)) << '"' << a << '"';
            if (platform::equalNoCase(a, b)) {
                EXPECT_EQ(platform::hashNoCase(a), platform::hashNoCase(b));
            }
            if (platform::foldedPrefix(a) != platform::foldedPrefix(b)) {
                EXPECT_EQ(platform::foldedPrefix(a) < platform::foldedPrefix(b), whole < 0) << a << " / " << b;
            }
        }
    }
}

// Every byte at every place of the prefix folds as foldCase() folds it
// alone, whatever its neighbours are.
TEST(FoldedPrefix, FoldsEachByteInPlace) {
    for (int value = 0; value < 256; ++value) {
        const auto byte = static_cast<char>(value);
        for (std::size_t place = 0; place < 16; ++place) {
            for (const char neighbour : {'Z', 'a', '\xff'}) {
                std::string text(17, neighbour);
                text[place] = byte;
                const platform::FoldedPrefix prefix = platform::foldedPrefix(text);
                const std::uint64_t word = place < 8 ? prefix.head : prefix.tail;
                const auto folded = static_cast<unsigned char>(word >> (56 - 8 * (place % 8)));
                ASSERT_EQ(folded, platform::foldCase(static_cast<unsigned char>(byte))) << value << " at " << place;
                const unsigned char foldedNeighbour = platform::foldCase(static_cast<unsigned char>(neighbour));
                ASSERT_EQ(static_cast<unsigned char>(prefix.head >> 56), place == 0 ? folded : foldedNeighbour);
            }
        }
    }
    EXPECT_EQ(platform::foldedPrefix("AbC"), platform::foldedPrefix("abc"));
    EXPECT_EQ(platform::foldedPrefix("abc").head, 0x6162630000000000u) << "zeros past the end";
    EXPECT_EQ(platform::foldedPrefix("abc").tail, 0u);
}

}  // namespace
