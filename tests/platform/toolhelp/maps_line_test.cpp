// Hostile /proc/PID/maps lines, from the line to the module they give.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "toolhelp/module_census.h"
#include "toolhelp/module_rules.h"

namespace {

using platform::toolhelp::deviceNumber;
using platform::toolhelp::ModuleCensus;
using platform::toolhelp::FileId;
using platform::toolhelp::ModuleRegistry;
using platform::toolhelp::preferredHandle;
using platform::toolhelp::ModuleRecord;

// What a row says of its module. The handle and the usage count are left out because
// expectedRecord works them out: the handle from the device numbers and the inode, the count as 1.
struct Expected {
    std::string name;
    std::string path;
    std::uint32_t major, minor;
    std::uint64_t inode;
};

struct Row {
    const char *what;
    std::string line;
    // Without a value, the line must give no record at all.
    std::optional<Expected> module;
};

std::string repeat(char c, std::size_t n) { return std::string(n, c); }

// Three bytes stay free before the cut at 255. So "abcdefghijk.so" keeps "abc" in the path, while
// "xy" and a 3-byte character, 257 bytes with the directory, fall back to 254, as a cut at 255
// would leave one byte of the character. The names in those rows show bytes from past the cut, so
// they must come from the uncut path.
const std::string kLongDir = "/" + repeat('d', 250) + "/";  // 252 bytes

// The trap comes first: a long escaped path, then a shorter one that must
// not keep the tail of the first.
const std::vector<Row> &rows() {
    // Both tests read these rows, one by one and as a single text, so each row that gives a module
    // needs its own inode, path and name. A second "jit", for example, would become "jit~1" in the
    // shared registry, and two rows with one inode would count as one file. The row with a NUL
    // passes its length, 34, because a string built from the bare literal would end at the NUL.
    static const std::vector<Row> table = {
        {"spaces and an escaped newline",
         "7f0000000000-7f0000001000 r-xp 00000000 08:01 1001                       "
         "/opt/my app/lib with\\012newline.so.1",
         Expected{"lib with\n", "/opt/my app/lib with\nnewline.so.1", 8, 1, 1001}},
        {"short escaped path after a long one", "7f01-7f02 r-xp 00000000 08:01 1002 /x\\012.so",
         Expected{"x\n", "/x\n.so", 8, 1, 1002}},
        {"an escaped newline that ends the path", "7f01-7f02 r-xp 00000000 08:01 1017 /tmp/tail\\012",
         Expected{"tail\n", "/tmp/tail\n", 8, 1, 1017}},
        {"backslash digits that are no kernel escape", "7f01-7f02 r-xp 00000000 08:01 1003 /tmp/a\\101b.so",
         Expected{"a\\101b", "/tmp/a\\101b.so", 8, 1, 1003}},
        {"removed file keeps the kernel's suffix",
         "7f01-7f02 r-xp 00001000 fd:02 1004   /usr/lib/libgone.so.2 (deleted)",
         Expected{"libgone", "/usr/lib/libgone.so.2 (deleted)", 0xfd, 2, 1004}},
        {"path longer than 255 bytes is cut",
         "7f01-7f02 r-xp 00000000 08:01 1005 " + kLongDir + "abcdefghijk.so",
         Expected{"abcdefghi", (kLongDir + "abcdefghijk.so").substr(0, 255), 8, 1, 1005}},
        {"multi-byte character across the path cut",
         "7f01-7f02 r-xp 00000000 08:01 1006 " + kLongDir + "xy\xE2\x82\xAC.so",
         Expected{"xy\xE2\x82\xAC", kLongDir + "xy", 8, 1, 1006}},
        {"multi-byte character across the name cut", "7f01-7f02 r-xp 00000000 08:01 1007 /lib/abcdefgh\xC3\xA9.so",
         Expected{"abcdefgh", "/lib/abcdefgh\xC3\xA9.so", 8, 1, 1007}},
        {"bytes that are not UTF-8", "7f01-7f02 r-xp 00000000 08:01 1008 /srv/\xFF\xFE-raw.so",
         Expected{"\xFF\xFE-raw", "/srv/\xFF\xFE-raw.so", 8, 1, 1008}},
        {"base name with a leading dot", "7f01-7f02 r-xp 00000000 08:01 1009 /home/u/.hidden.so",
         Expected{"hidden", "/home/u/.hidden.so", 8, 1, 1009}},
        {"major number wider than two digits", "7f01-7f02 r-xs 00000000 103:05 1010 /dev/shm/jit",
         Expected{"jit", "/dev/shm/jit", 0x103, 5, 1010}},
        {"memory file", "7f01-7f02 r-xp 00000000 00:01 1011 /memfd:jit-code (deleted)",
         Expected{"memfd:jit", "/memfd:jit-code (deleted)", 0, 1, 1011}},
        {"anonymous executable mapping", "7f01-7f02 r-xp 00000000 00:00 0 ", std::nullopt},
        {"anonymous mapping without trailing blank", "7f01-7f02 r-xp 00000000 00:00 0", std::nullopt},
        {"file mapped without execute permission", "7f01-7f02 r--p 00000000 08:01 1012 /usr/lib/libc.so.6",
         std::nullopt},
        {"vdso", "7ffd1000-7ffd3000 r-xp 00000000 00:00 0                          [vdso]", std::nullopt},
        {"named anonymous mapping", "7f01-7f02 r-xp 00000000 00:00 0 [anon:jit]", std::nullopt},
        {"line cut after the device", "7f01-7f02 r-xp 00000000 08:01", std::nullopt},
        {"line cut in the permissions", "7f01-7f02 r-x", std::nullopt},
        {"empty line", "", std::nullopt},
        {"garbage", "hello world /usr/lib/libc.so.6", std::nullopt},
        {"garbage with a NUL", std::string("7f01-7f02 r-xp 0\0 08:01 1013 /a.so", 34), std::nullopt},
        {"letters in the inode", "7f01-7f02 r-xp 00000000 08:01 10x3 /a.so", std::nullopt},
        {"inode past 64 bits", "7f01-7f02 r-xp 00000000 08:01 99999999999999999999 /a.so", std::nullopt},
        {"unknown permission letter", "7f01-7f02 r-xq 00000000 08:01 1014 /a.so", std::nullopt},
        {"end before start", "7f02-7f01 r-xp 00000000 08:01 1015 /a.so", std::nullopt},
        {"negative offset", "7f01-7f02 r-xp -0000001 08:01 1016 /a.so", std::nullopt},
    };
    return table;
}

// The usage is 1 because a single process maps each file. The preferred handle is the right one
// only while no two rows ask for the same value: on a clash the registry gives the later file
// another.
ModuleRecord expectedRecord(const Expected &e) {
    return {e.name, preferredHandle(FileId{deviceNumber(e.major, e.minor), e.inode}), 1, e.path};
}

TEST(MapsLine, EachLineGivesItsModuleOrNone) {
    // One census and one registry serve all rows, so anything a long or broken line leaves behind
    // can show up in the rows after it.
    ModuleCensus census;
    ModuleRegistry registry;
    for (const Row &row : rows()) {
        SCOPED_TRACE(row.what);
        census.beginProcess();
        // The line goes in without a closing newline, so the end of the text has to end a line
        // too.
        census.addMapsText(row.line);
        const auto records = census.takeRecords(registry);
        if (!row.module) {
            EXPECT_TRUE(records.empty());
            continue;
        }
        // Stops the test on a wrong count, since records[0] would read past the end of an empty
        // list.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0], expectedRecord(*row.module));
    }
}

// All lines as one process's maps file: a bad line costs only itself.
TEST(MapsLine, BadLinesLeaveTheirNeighboursIntact) {
    std::string text;
    std::vector<ModuleRecord> expected;
    for (const Row &row : rows()) {
        // The empty row becomes a blank line in the middle of the text.
        text += row.line + "\n";
        if (row.module) expected.push_back(expectedRecord(*row.module));
    }
    ModuleCensus census;
    ModuleRegistry registry;
    census.beginProcess();
    census.addMapsText(text);
    auto records = census.takeRecords(registry);
    // takeRecords sorts by name, while the rows stand in table order. Sorting both lists by path,
    // which no two modules here share, lets them be compared whole, so a missing, extra or altered
    // record fails.
    const auto byPath = [](const ModuleRecord &a, const ModuleRecord &b) { return a.path < b.path; };
    std::sort(records.begin(), records.end(), byPath);
    std::sort(expected.begin(), expected.end(), byPath);
    EXPECT_EQ(records, expected);
}

}  // namespace
