// The folded prefixes that sorted lists and module lookups compare first
// must order texts exactly as the whole comparison does.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/text.h"

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

// Texts of a few bytes that fold alike or sort at the ends of the byte
// range, long enough to reach past both words of the prefix.
std::string randomText(std::mt19937 &random, const std::string &stem) {
    static const std::string alphabet = {'a', 'A', 'b', 'B', '~', '0', '\0', '\x7f', '\x80', '\xff'};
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
            if (platform::foldedPrefix(a) != platform::foldedPrefix(b)) {
                EXPECT_EQ(platform::foldedPrefix(a) < platform::foldedPrefix(b), whole < 0) << a << " / " << b;
            }
        }
    }
}

}  // namespace
