// Gathering many processes' mappings into one sorted module list.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolhelp/module_census.h"

namespace {

using platform::toolhelp::kMaxModules;
using platform::toolhelp::ModuleCensus;
using platform::toolhelp::ModuleRecord;
using platform::toolhelp::ModuleRegistry;
using platform::toolhelp::PathForm;

std::string mapsLine(std::uint64_t inode, const std::string &path, const char *perms = "r-xp") {
    return "1000-2000 " + std::string(perms) + " 00000000 08:01 " + std::to_string(inode) + " " + path + "\n";
}

std::vector<std::pair<std::string, std::uint16_t>> namesAndUsage(const std::vector<ModuleRecord> &records) {
    std::vector<std::pair<std::string, std::uint16_t>> out;
    for (const auto &r : records) out.emplace_back(r.name, r.usage);
    return out;
}

TEST(ModuleCensus, FileCountsOncePerProcessThatMapsIt) {
    ModuleCensus census;
    ModuleRegistry registry;
    census.beginProcess();  // maps libc three times, one of them not executable
    census.addMapsText(mapsLine(1, "/lib/libc.so.6") + mapsLine(1, "/lib/libc.so.6") +
                       mapsLine(1, "/lib/libc.so.6", "r--p") + mapsLine(2, "/bin/sh"));
    census.beginProcess();
    census.addMapsText(mapsLine(1, "/lib/libc.so.6") + mapsLine(3, "/bin/cat"));
    census.beginProcess();  // libc only without execute permission: not a user
    census.addMapsText(mapsLine(1, "/lib/libc.so.6", "r--p"));
    using Row = std::pair<std::string, std::uint16_t>;
    EXPECT_EQ(namesAndUsage(census.takeRecords(registry)),
              (std::vector<Row>{{"cat", 1}, {"libc", 2}, {"sh", 1}}));
    EXPECT_TRUE(census.takeRecords(registry).empty()) << "a census starts empty after it was taken";
}

TEST(ModuleCensus, SameFileByDeviceAndInodeNotByPath) {
    ModuleCensus census;
    ModuleRegistry registry;
    census.beginProcess();
    census.addMapping(8, 1, 50, "/b/tool", PathForm::Raw);
    census.beginProcess();
    census.addMapping(8, 1, 50, "/a/tool", PathForm::Raw);  // a hard link to the same file
    census.addMapping(8, 2, 50, "/a/tool", PathForm::Raw);  // same inode on another device
    const auto records = census.takeRecords(registry);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].path, "/a/tool");
    EXPECT_EQ(records[1].path, "/a/tool");
    EXPECT_EQ(records[0].usage + records[1].usage, 3);
    EXPECT_NE(records[0].handle, records[1].handle);
}

TEST(ModuleCensus, EscapedAndRawFormsOfOnePathAgree) {
    ModuleCensus census;
    ModuleRegistry registry;
    census.beginProcess();
    census.addMapping(8, 1, 60, "/x/new\\012line.so", PathForm::Escaped);
    census.beginProcess();
    census.addMapping(8, 1, 60, "/x/new\nline.so", PathForm::Raw);
    census.addMapping(8, 1, 61, "/x/raw\\012kept.so", PathForm::Raw);  // raw text is never decoded
    const auto records = census.takeRecords(registry);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].path, "/x/new\nline.so");
    EXPECT_EQ(records[0].usage, 2);
    EXPECT_EQ(records[1].path, "/x/raw\\012kept.so");
}

// The query reader gets names for every file-backed mapping, some of which
// are no files on disk.
TEST(ModuleCensus, OnlyPathsFromTheRootAreFiles) {
    ModuleCensus census;
    ModuleRegistry registry;
    census.beginProcess();
    census.addMapping(0, 14, 70, "anon_inode:[perf_event]", PathForm::Raw);
    census.addMapping(0, 0, 0, "", PathForm::Raw);
    census.addMapping(0, 0, 0, "[vdso]", PathForm::Escaped);
    census.addMapping(0, 1, 71, "/memfd:jit (deleted)", PathForm::Raw);
    const auto records = census.takeRecords(registry);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].path, "/memfd:jit (deleted)");
}

// Names alike in their first eight bytes but for case are told apart by
// what follows, a name that begins another comes first, case in the ninth
// byte does not count, and the first byte outranks the eighth.
TEST(ModuleCensus, SortedByTheWholeNameBeyondItsFirstEightBytes) {
    ModuleCensus census;
    ModuleRegistry registry;
    census.beginProcess();
    census.addMapsText(mapsLine(1, "/x/abcdefghZ.so") + mapsLine(2, "/x/ABCDEFGHa.so") + mapsLine(3, "/x/abcdefgh_") +
                       mapsLine(4, "/x/abcdefgh.so") + mapsLine(5, "/x/Abcdefg.so") + mapsLine(6, "/x/abcdefgi") +
                       mapsLine(7, "/x/bcdefgha") + mapsLine(8, "/x/acdefghz"));
    std::vector<std::string> names;
    for (const auto &r : census.takeRecords(registry)) names.push_back(r.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Abcdefg", "abcdefgh", "abcdefgh_", "ABCDEFGHa", "abcdefghZ",
                                               "abcdefgi", "acdefghz", "bcdefgha"}));
}

// Censuses of different processes merged: usage adds up, the least path
// wins whichever census held it, and a file the absorbing census took over
// still counts once for each process that census meets afterwards.
TEST(ModuleCensus, AbsorbedCensusCountsAsIfItsProcessesWereAddedHere) {
    ModuleCensus mine, theirs, last;
    ModuleRegistry registry;
    // The trap first: `theirs` saw its libm in its process 1; `mine` has
    // met no process yet, so its next one is also its process 1.
    theirs.beginProcess();
    theirs.addMapping(8, 1, 2, "/lib/libm.so.6", PathForm::Raw);
    theirs.addMapping(8, 1, 1, "/usr/lib/libc.so.6", PathForm::Raw);
    theirs.beginProcess();
    theirs.addMapping(8, 1, 1, "/b/libc.so.6", PathForm::Raw);
    mine.absorb(theirs);
    mine.beginProcess();
    mine.addMapping(8, 1, 2, "/lib/libm.so.6", PathForm::Raw);
    mine.addMapping(8, 1, 1, "/c/libc.so.6", PathForm::Raw);
    last.beginProcess();
    last.addMapping(8, 1, 1, "/a/libc.so.6", PathForm::Raw);
    last.addMapping(8, 1, 3, "/bin/sh", PathForm::Raw);
    mine.absorb(last);

    const auto records = mine.takeRecords(registry);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].path, "/a/libc.so.6");
    EXPECT_EQ(records[0].usage, 4);
    EXPECT_EQ(records[1].path, "/lib/libm.so.6");
    EXPECT_EQ(records[1].usage, 2);
    EXPECT_EQ(records[2].path, "/bin/sh");
    EXPECT_EQ(records[2].usage, 1);
    EXPECT_TRUE(theirs.takeRecords(registry).empty()) << "an absorbed census is left empty";
    EXPECT_TRUE(last.takeRecords(registry).empty());
}

TEST(ModuleCensus, ListStopsAtTheLastPositionWNextCanHold) {
    ModuleCensus census;
    ModuleRegistry registry;
    census.beginProcess();
    for (std::uint64_t inode = 1; inode <= kMaxModules + 10; ++inode)
        census.addMapping(8, 1, inode, "/m/" + std::to_string(inode), PathForm::Raw);
    EXPECT_EQ(census.takeRecords(registry).size(), kMaxModules);
}

}  // namespace
