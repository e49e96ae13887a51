// wsprintf against the C library's formatter where the two agree, and on
// what is its own: 16-bit plain integers, the 1,024-byte limit, NULL texts.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Checks wsprintf against snprintf by running each table row through both and comparing text and
// length, then against fixed strings where the two differ. A row's number must fit the 16 bits
// that wsprintf reads for a plain integer: 70000 under %d would give 4464 here and 70000 from
// snprintf.
struct Case {
    const char *format;
    int number;
    const char *text;
};

// Every case formats one number and one text, in that order.
const std::vector<Case> kAgreeWithC = {
    {"%d|%s", 0, ""},
    {"%d|%s", -32768, "x"},
    {"%08d|%s", -1234, "libc"},
    {"%08d|%5s", 1234, "ab"},
    {"%-3u|%-5s|", 7, "ab"},
    {"%-3u|%s", 65535, "a\tb"},
    {"%3d|%.3s", 42, "abcdef"},
    {"%.5d|%.0s", -42, "gone"},
    {"%8.5d|%-8.2s|", 42, "abc"},
    {"%x|%s", 0xBEEF, "%d"},
    {"%#X|%s", 0xBEEF, ""},
    {"%#06x|%s", 0x1F, ""},
    {"%i%%|%s", 99, "100%"},
    {"%c|%s", 'A', "tail"},
    {"%5c|%-3s|", 'A', "x"},
};

TEST(Wsprintf, FormatsAsTheCLibraryDoesForTheSharedConversions) {
    for (const Case &c : kAgreeWithC) {
        char ours[1024], theirs[1024];
        const int ourLength = wsprintf(ours, c.format, c.number, c.text);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"  // the same formats go to both
        const int theirLength = std::snprintf(theirs, sizeof theirs, c.format, c.number, c.text);
#pragma GCC diagnostic pop
        EXPECT_STREQ(ours, theirs) << c.format;
        EXPECT_EQ(ourLength, theirLength) << c.format;
    }
}

TEST(Wsprintf, PlainIntegersAreWordsAndLongOnesAreNot) {
    char out[64];
    // Only the low 16 bits count: 0x18000 becomes 0x8000, which is -32768 when signed. The length
    // is 6 + 5 + 4 characters plus two spaces.
    EXPECT_EQ(wsprintf(out, "%d %u %x", 0x18000, 0x1FFFF, 0x12345), 17);
    EXPECT_STREQ(out, "-32768 65535 2345");
    wsprintf(out, "%08d", static_cast<WORD>(0x8001));
    EXPECT_STREQ(out, "-0032767");
    wsprintf(out, "%ld %lu %lX", static_cast<LONG>(-100000), static_cast<DWORD>(4000000000u),
             static_cast<DWORD>(0xDEADBEEF));
    EXPECT_STREQ(out, "-100000 4000000000 DEADBEEF");
}

TEST(Wsprintf, StopsAtItsLimitAndTakesWhatCIsUnsure) {
    std::string big(3000, 'y');
    std::vector<char> out(4096, '#');
    // The 'a' and 1,022 of the 'y's make 1,023 characters, the NUL takes the last of the 1,024
    // bytes, and the '#' after it shows that the write stopped there.
    EXPECT_EQ(wsprintf(out.data(), "a%sz", big.c_str()), 1023);
    EXPECT_EQ(out[1022], 'y');
    EXPECT_EQ(out[1023], '\0');
    EXPECT_EQ(out[1024], '#');
    EXPECT_EQ(wsprintf(out.data(), "%2000d", 5), 1023);
    EXPECT_EQ(out[1023], '\0');

    char small[64];
    wsprintf(small, "[%s]", static_cast<const char *>(nullptr));
    EXPECT_STREQ(small, "[(null)]");
    wsprintf(small, "100%");
    EXPECT_STREQ(small, "100%");
    // The unknown %q prints its letter and takes no argument, so %s still gets "x".
    wsprintf(small, "%q%s", "x");
    EXPECT_STREQ(small, "qx");
}

}  // namespace
