// Module names, the UTF-8 safe cut and handles.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "toolhelp/module_rules.h"

namespace {

using platform::toolhelp::FileId;
using platform::toolhelp::moduleNameForPath;
using platform::toolhelp::preferredHandle;
using platform::toolhelp::utf8Prefix;

// The name starts after the last slash, loses its leading dots, ends at the next dot and is then
// cut to nine bytes. If nothing is left, as for "/opt/x/...", it is "?". A " (deleted)" at the
// very end is dropped first, but in the middle it is ordinary text, hence "name (del".
TEST(ModuleRules, NameIsBaseNameUpToFirstDotCutToNineBytes) {
    struct Row {
        const char *path, *name;
    };
    // A 4-byte character after "abcde" ends exactly at nine bytes and stays; after "abcdef" it
    // would end at ten and goes as a whole.
    const std::vector<Row> rows = {
        {"/usr/lib/x86_64-linux-gnu/libc.so.6", "libc"},
        {"/a.b/c", "c"},  // a dot in a directory does not count
        {"/usr/bin/python3.11", "python3"},
        {"/usr/bin/bash", "bash"},
        {"/opt/x/averyveryverylongname.so", "averyvery"},
        {"/opt/x/ninechars.so", "ninechars"},
        {"/opt/x/.hidden.so", "hidden"},
        {"/opt/x/..double", "double"},
        {"/opt/x/...", "?"},
        {"/opt/x/", "?"},
        {"/lib/\xC3\xA9t\xC3\xA9.so", "\xC3\xA9t\xC3\xA9"},
        {"/lib/abcdefgh\xC3\xA9.so", "abcdefgh"},           // 2-byte character at the cut
        {"/lib/abcdefg\xE2\x82\xAC.so", "abcdefg"},         // 3-byte character at the cut
        {"/lib/abcdef\xF0\x9F\x98\x80xyz", "abcdef"},       // 4-byte character at the cut
        {"/lib/abcde\xF0\x9F\x98\x80xyz", "abcde\xF0\x9F\x98\x80"},
        {"/lib/abcdefgh\xFF\xFF", "abcdefgh\xFF"},          // foreign bytes are characters of their own
        {"/usr/lib/libgone.so.2 (deleted)", "libgone"},
        {"/tmp/prog (deleted)", "prog"},
        {"/tmp/name (deleted) here", "name (del"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(moduleNameForPath(row.path), row.name);
    }
}

TEST(ModuleRules, Utf8PrefixNeverSplitsAWellFormedCharacter) {
    struct Row {
        const char *what;
        std::string text;
        std::size_t max;
        std::string kept;
    };
    // The limit counts bytes, and a byte outside any well-formed character may be cut off from its
    // neighbours. In these literals a \x escape takes in every hex digit after it, so the text
    // that follows one has to begin with some other character.
    const std::vector<Row> rows = {
        {"fits", "abc", 3, "abc"},
        {"ASCII cut", "abcdef", 4, "abcd"},
        {"2-byte character split", "ab\xC3\xA9", 3, "ab"},
        {"3-byte character split after 2", "a\xE2\x82\xAC", 3, "a"},
        {"stray continuation bytes count one each", "ab\x82\x82\x82", 3, "ab\x82"},
        {"lead byte without its continuation", "ab\xE2xy", 3, "ab\xE2"},
        {"overlong encoding is foreign bytes", "a\xC0\xAF", 2, "a\xC0"},
        {"surrogate is foreign bytes", "a\xED\xA0\x80", 2, "a\xED"},
        {"truncated sequence at the end", "abc\xE2\x82", 4, "abc\xE2"},
        {"zero bytes", "abc", 0, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(utf8Prefix(row.text, row.max), row.kept);
    }
}

TEST(ModuleRules, PreferredHandleIsPositiveAndDependsOnBothDeviceAndInode) {
    std::set<std::uint16_t> seen;
    for (std::uint64_t inode = 0; inode < 200000; ++inode) {
        const std::uint16_t handle = preferredHandle(FileId{0x0801, inode});
        // ASSERT ends the test at the first bad handle instead of reporting up to 200,000 of them.
        ASSERT_GE(handle, 1) << "inode " << inode;
        ASSERT_LE(handle, 0x7FFF) << "inode " << inode;
        seen.insert(handle);
    }
    // 200,000 files spread over nearly all 32,767 handles.
    EXPECT_GT(seen.size(), 32000u);
    EXPECT_EQ(preferredHandle(FileId{0x0801, 77}), preferredHandle(FileId{0x0801, 77}));
    // Two files may well share a handle, so this holds for these particular numbers, not for every
    // pair of devices. A change to how handles are computed could need another inode here.
    EXPECT_NE(preferredHandle(FileId{0x0801, 77}), preferredHandle(FileId{0x0802, 77}));
}

}  // namespace
