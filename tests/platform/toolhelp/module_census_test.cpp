// Gathering many processes' mappings into one sorted module list.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "toolhelp/module_census.h"

namespace {

using platform::toolhelp::kMaxRemembered;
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

// One process may map one file under two paths (hard links), in either
// order of addresses: it counts once, and the least path names the file.
TEST(ModuleCensus, OneProcessMappingAFileUnderTwoPathsGivesItsLeastPath) {
    for (const bool leastFirst : {true, false}) {
        SCOPED_TRACE(leastFirst ? "the least path at the lower address" : "the least path above");
        ModuleCensus census;
        ModuleRegistry registry;
        census.beginProcess();
        const std::string least = mapsLine(7, "/hl/liblinka.so"), other = mapsLine(7, "/hl/liblinkb.so");
        census.addMapsText(leastFirst ? least + other : other + least);
        const auto records = census.takeRecords(registry);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].path, "/hl/liblinka.so");
        EXPECT_EQ(records[0].usage, 1);
    }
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
    mine.mergeShard(theirs, 0, 1);
    mine.beginProcess();
    mine.addMapping(8, 1, 2, "/lib/libm.so.6", PathForm::Raw);
    mine.addMapping(8, 1, 1, "/c/libc.so.6", PathForm::Raw);
    last.beginProcess();
    last.addMapping(8, 1, 1, "/a/libc.so.6", PathForm::Raw);
    last.addMapping(8, 1, 3, "/bin/sh", PathForm::Raw);
    mine.mergeShard(last, 0, 1);

    const auto records = mine.takeRecords(registry);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].path, "/a/libc.so.6");
    EXPECT_EQ(records[0].usage, 4);
    EXPECT_EQ(records[1].path, "/lib/libm.so.6");
    EXPECT_EQ(records[1].usage, 2);
    EXPECT_EQ(records[2].path, "/bin/sh");
    EXPECT_EQ(records[2].usage, 1);
    EXPECT_TRUE(theirs.takeRecords(registry).empty()) << "what a census gave no longer counts there";
    EXPECT_TRUE(last.takeRecords(registry).empty());
}

// Besides the least path, a file keeps every other path it was shown under,
// each once, through merges, for this round only: the registry chooses the
// least that names the file where the program runs.
TEST(ModuleCensus, KeepsEveryOtherPathOfAFileOnceForItsRound) {
    ModuleCensus mine, theirs;
    theirs.beginProcess();
    theirs.addMapping(8, 1, 1, "/usr/lib/libc.so.6", PathForm::Raw);
    theirs.beginProcess();
    theirs.addMapping(8, 1, 1, "/usr/lib/libc.so.6", PathForm::Raw);
    // "/c" is least until "/b" comes, and not seen after.
    for (const char *path : {"/c/libc.so.6", "/usr/lib/libc.so.6", "/b/libc.so.6", "/usr/lib/libc.so.6"}) {
        mine.beginProcess();
        mine.addMapping(8, 1, 1, path, PathForm::Raw);
        mine.addMapping(8, 1, 2, "/lib/libm.so.6", PathForm::Raw);
    }
    mine.mergeShard(theirs, 0, 1);
    auto files = mine.takeFiles();
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.id.inode < b.id.inode; });
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].path, "/b/libc.so.6");
    std::sort(files[0].otherPaths.begin(), files[0].otherPaths.end());
    EXPECT_EQ(files[0].otherPaths, (std::vector<std::string>{"/c/libc.so.6", "/usr/lib/libc.so.6"}));
    EXPECT_EQ(files[0].usage, 6);
    EXPECT_TRUE(files[1].otherPaths.empty());

    mine.beginProcess();
    mine.addMapping(8, 1, 1, "/usr/lib/libc.so.6", PathForm::Raw);
    files = mine.takeFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].path, "/usr/lib/libc.so.6");
    EXPECT_TRUE(files[0].otherPaths.empty()) << "the paths of the round before";
}

// Shards split the files between the censuses that take them: together they
// hold every file once, and taking a shard again finds nothing left.  A
// census that gave a file away and then counts it anew starts it afresh.
TEST(ModuleCensus, ShardsTakeEachFileOnce) {
    constexpr std::size_t kShards = 3;
    ModuleCensus partial;
    for (int process = 0; process < 4; ++process) {
        partial.beginProcess();
        for (std::uint64_t inode = 1; inode <= 60; ++inode)
            partial.addMapping(8, 1, inode, "/p" + std::to_string(3 - process) + "/" + std::to_string(inode),
                               PathForm::Raw);
    }
    std::vector<ModuleCensus> shards(kShards);
    for (std::size_t s = 0; s < kShards; ++s) shards[s].mergeShard(partial, s, kShards);
    for (std::size_t s = 0; s < kShards; ++s) shards[s].mergeShard(partial, s, kShards);
    std::size_t files = 0;
    for (std::size_t s = 0; s < kShards; ++s) {
        SCOPED_TRACE(s);
        const auto taken = shards[s].takeFiles();
        EXPECT_GT(taken.size(), 0u) << "60 files spread over every shard";
        for (const auto &file : taken) {
            EXPECT_EQ(file.usage, 4u) << file.path;
            EXPECT_EQ(file.path, "/p0/" + std::to_string(file.id.inode)) << "the least of the four paths";
        }
        files += taken.size();
    }
    EXPECT_EQ(files, 60u);

    // The trap: the given-away entry still holds its slot, with no path.
    partial.beginProcess();
    partial.addMapping(8, 1, 7, "/z/seven", PathForm::Raw);
    const auto again = partial.takeFiles();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].path, "/z/seven");
    EXPECT_EQ(again[0].usage, 1u);
}

// Each file's path is rewritten in place when the next fits its room and
// put elsewhere when it does not; neither may spill into another's.
TEST(ModuleCensus, PathsStayWholeAsTheyChangeLengthFromRoundToRound) {
    ModuleCensus census;
    const auto pathsOf = [](const std::vector<platform::toolhelp::ScannedFile> &files) {
        std::map<std::uint64_t, std::string> paths;
        for (const auto &file : files) paths[file.id.inode] = file.path;
        return paths;
    };
    census.beginProcess();
    census.addMapping(8, 1, 1, "/zz/a", PathForm::Raw);
    census.addMapping(8, 1, 2, "/b/libb.so", PathForm::Raw);
    census.beginProcess();
    census.addMapping(8, 1, 1, "/aaaaaaaaaa/a", PathForm::Raw);  // less, and longer
    EXPECT_EQ(pathsOf(census.takeFiles()),
              (std::map<std::uint64_t, std::string>{{1, "/aaaaaaaaaa/a"}, {2, "/b/libb.so"}}));

    census.clear();
    census.beginProcess();
    census.addMapping(8, 1, 2, "/b/libb.so.longer/than/before", PathForm::Raw);
    census.addMapping(8, 1, 1, "/y", PathForm::Raw);
    census.beginProcess();
    census.addMapping(8, 1, 1, "/z/a", PathForm::Raw);  // more than /y, so /y stays
    EXPECT_EQ(pathsOf(census.takeFiles()),
              (std::map<std::uint64_t, std::string>{{1, "/y"}, {2, "/b/libb.so.longer/than/before"}}));
}

// A scanner counts much the same files every scan: their entries are kept
// from one scan to the next, and dropped once the files have gone.
TEST(ModuleCensus, KeepsEntriesFromScanToScanUntilTheirFilesAreGone) {
    ModuleCensus census;
    const auto scan = [&census](std::uint64_t files) {
        census.clear();  // as a scanner does before each scan
        census.beginProcess();
        for (std::uint64_t inode = 1; inode <= files; ++inode)
            census.addMapping(8, 1, inode, "/m/" + std::to_string(inode), PathForm::Raw);
        return census.takeFiles().size();
    };
    EXPECT_EQ(scan(3000), 3000u);
    EXPECT_EQ(scan(3000), 3000u);
    census.clear();
    EXPECT_EQ(census.kept(), 3000u) << "kept for the next scan";
    EXPECT_EQ(scan(10), 10u);
    census.clear();
    EXPECT_LT(census.kept(), 3000u) << "2,990 files went";
    EXPECT_EQ(scan(10), 10u);
}

TEST(ModuleCensus, ListStopsAtTheMostFilesTheRegistryRemembers) {
    ModuleCensus census;
    ModuleRegistry registry;
    census.beginProcess();
    for (std::uint64_t inode = 1; inode <= kMaxRemembered + 10; ++inode)
        census.addMapping(8, 1, inode, "/m/" + std::to_string(inode), PathForm::Raw);
    EXPECT_EQ(census.takeRecords(registry).size(), kMaxRemembered);
}

}  // namespace
