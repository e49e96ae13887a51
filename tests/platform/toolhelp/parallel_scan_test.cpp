// The scan spread over threads gives the list a single thread gives: over a
// /proc tree made for the purpose, and over this host with a load of
// children that share copies of the probe library.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "proc_view.h"
#include "record_printer.h"
#include "temp_tree.h"
#include "toolhelp/proc_scanner.h"

namespace {

using platform::toolhelp::MapsReader;
using platform::toolhelp::ModuleRecord;
using platform::toolhelp::ProcScanner;
using platform::toolhelp::ProcScanOptions;
using testing_support::ProbeChild;

std::string mapsLine(std::uint64_t inode, const std::string &path, const char *perms = "r-xp") {
    return "55d0-55e0 " + std::string(perms) + " 00000000 08:01 " + std::to_string(inode) + "    " + path + "\n";
}

const ModuleRecord *byPath(const std::vector<ModuleRecord> &records, const std::string &path) {
    const auto it = std::find_if(records.begin(), records.end(), [&](const ModuleRecord &r) { return r.path == path; });
    return it != records.end() ? &*it : nullptr;
}

std::string readFile(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<ModuleRecord> scanOrFail(ProcScanner &scanner) {
    auto records = scanner.scan();
    EXPECT_TRUE(records.ok()) << records.reason();
    return records.ok() ? std::move(*records) : std::vector<ModuleRecord>{};
}

// 600 processes, so every thread gets chunks: one file that all of them map
// under different paths (the least in one process only, in the middle), one
// that every third maps twice, names that collide after the nine-byte cut,
// and a file of each process's own.
class FakeProcInParallel : public ::testing::Test {
protected:
    static constexpr int kProcesses = 600;

    void SetUp() override {
        ASSERT_TRUE(tree.valid());
        for (int p = 0; p < kProcesses; ++p) {
            const std::string shared = p == 377 ? "/lib/aa/libshared.so" : p == 100 ? "/lib/mm/libshared.so"
                                                                                   : "/lib/zz/libshared.so";
            std::string maps = mapsLine(1, shared);
            if (p % 3 == 0) maps += mapsLine(2, "/lib/libthird.so") + mapsLine(2, "/lib/libthird.so");
            maps += mapsLine(100 + static_cast<std::uint64_t>(p % 7),
                             "/c/libbrotlicommon" + std::to_string(p % 7) + ".so");
            maps += mapsLine(1000 + static_cast<std::uint64_t>(p), "/own/own" + std::to_string(p));
            // Some maps files longer than a thread's first read buffer.
            if (p % 50 == 0)
                for (int i = 0; i < 2000; ++i) maps += mapsLine(1, shared, "r--p");
            tree.write(std::to_string(2000 + p) + "/maps", maps);
        }
    }

    ProcScanOptions options(std::size_t threads, MapsReader reader = MapsReader::Automatic) const {
        return {tree.root().string(), reader, {}, threads};
    }

    TempTree tree;
};

TEST_F(FakeProcInParallel, MergedCensusesGiveTheOneThreadList) {
    ProcScanner single(options(1));
    const auto expected = scanOrFail(single);
    EXPECT_EQ(single.threadsUsed(), 1u);
    ASSERT_EQ(expected.size(), 1u + 1u + 7u + kProcesses);
    const ModuleRecord *shared = byPath(expected, "/lib/aa/libshared.so");
    ASSERT_NE(shared, nullptr) << "the least path wins";
    EXPECT_EQ(shared->usage, kProcesses);
    const ModuleRecord *third = byPath(expected, "/lib/libthird.so");
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->usage, kProcesses / 3);

    // Whether the helpers got any of the work depends on the machine's
    // moment; scan until they did, each time from a fresh scanner.
    std::size_t mostThatRead = 0;
    for (int attempt = 0; attempt < 20 && mostThatRead < 2; ++attempt) {
        for (const std::size_t threads : {std::size_t{2}, std::size_t{4}, std::size_t{16}}) {
            SCOPED_TRACE(threads);
            ProcScanner parallel(options(threads));
            const auto got = scanOrFail(parallel);
            EXPECT_EQ(got, expected) << listDifference(got, expected);
            EXPECT_EQ(parallel.threadsUsed(), threads);
            EXPECT_EQ(parallel.reader(), MapsReader::Text) << "plain files do not answer the ioctl";
            mostThatRead = std::max(mostThatRead, parallel.threadsThatRead());
        }
    }
    EXPECT_GE(mostThatRead, 2u) << "no helper ever read a process";
}

// A scanner scans again and again from its own threads: names, handles and
// counts stay as they were, and a process that went drops out.
TEST_F(FakeProcInParallel, RepeatedScansKeepNamesAndCountOnlyWhatIsThere) {
    ProcScanner parallel(options(4)), single(options(1));
    const auto first = scanOrFail(parallel);
    EXPECT_EQ(first, scanOrFail(parallel)) << "counts do not add up across scans";
    std::filesystem::remove_all(tree.root() / "2377");
    const auto later = scanOrFail(parallel), alone = scanOrFail(single);
    EXPECT_EQ(later, alone) << listDifference(later, alone);
    const ModuleRecord *shared = byPath(later, "/lib/mm/libshared.so");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->usage, kProcesses - 1);
    EXPECT_EQ(byPath(later, "/own/own377"), nullptr);
}

// The fallback rules are the threads' too: the automatic reader falls back
// to the text, a reader that must query fails.
TEST_F(FakeProcInParallel, QueryReaderFailsWhereTheIoctlIsMissing) {
    ProcScanner parallel(options(4, MapsReader::Query));
    EXPECT_FALSE(parallel.scan().ok());
}

// The threads merge shards of their censuses only when there are many files;
// with a few thousand files of each process's own they do, and the list is
// the one a single thread makes.
TEST_F(FakeProcInParallel, ManyFilesMergedShardByShardGiveTheOneThreadList) {
    for (int p = 0; p < kProcesses; ++p) {
        std::string maps = mapsLine(1, "/lib/zz/libshared.so");
        for (int i = 0; i < 8; ++i)
            maps += mapsLine(100000 + static_cast<std::uint64_t>(p * 8 + i),
                             "/own/p" + std::to_string(p) + "/lib" + std::to_string(i) + ".so");
        tree.write(std::to_string(2000 + p) + "/maps", maps);
    }
    ProcScanner single(options(1)), parallel(options(8));
    const auto expected = scanOrFail(single);
    ASSERT_EQ(expected.size(), 1u + 8u * kProcesses);
    const auto got = scanOrFail(parallel);
    EXPECT_EQ(got, expected) << listDifference(got, expected);
    EXPECT_EQ(parallel.threadsUsed(), 8u);
}

// A scan begun ahead is what the next scan() gives; the caller's own
// process is read by that call, so what it mapped meanwhile counts, and the
// scan after it reads everything afresh.
TEST_F(FakeProcInParallel, AScanBegunAheadReadsTheCallersOwnProcessLast) {
    // When this process's id is one of the made tree's, its maps take that
    // process's place; the one removed below is another.
    const int self = ::getpid();
    const std::string own = std::to_string(self) + "/maps";
    const std::string removed = std::to_string(self == 2377 ? 2378 : 2377);
    for (const std::size_t threads : {std::size_t{1}, std::size_t{4}}) {
        SCOPED_TRACE(threads);
        tree.write(own, mapsLine(5000, "/own/at-start"));
        ProcScanner ahead(options(threads)), single(options(1));
        ahead.scanAhead();
        // Long enough for the rest of the tree to be read before the change.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        tree.write(own, mapsLine(5001, "/own/loaded-meanwhile"));
        const auto got = scanOrFail(ahead);
        EXPECT_EQ(byPath(got, "/own/at-start"), nullptr) << "this process was read ahead";
        EXPECT_NE(byPath(got, "/own/loaded-meanwhile"), nullptr);
        const auto alone = scanOrFail(single);
        EXPECT_EQ(got, alone) << listDifference(got, alone);

        const std::string removedMaps = readFile(tree.root() / removed / "maps");
        std::filesystem::remove_all(tree.root() / removed);
        const std::string removedOwn = "/own/own" + std::to_string(std::stoi(removed) - 2000);
        EXPECT_EQ(byPath(scanOrFail(ahead), removedOwn), nullptr) << "the next scan is not read afresh";
        tree.write(removed + "/maps", removedMaps);
    }
}

TEST_F(FakeProcInParallel, FewProcessesUseNoMoreThreadsThanChunks) {
    ProcScanner scanner({tree.root().string(), MapsReader::Text, {2000, 2001, 2002}, 8});
    const auto records = scanOrFail(scanner);
    EXPECT_EQ(scanner.threadsUsed(), 1u);
    EXPECT_EQ(records.size(), 1u + 1u + 3u + 3u);
}

bool queryReaderWorks() {
    ProcScanner probe({"/proc", MapsReader::Query, {::getpid()}});
    return probe.scan().ok();
}

// Children that hold still, sharing copies of the probe library: every
// child maps one copy, each group of eight another, and each child one of
// its own.
class LoadInParallel : public ::testing::TestWithParam<MapsReader> {
protected:
    static constexpr int kChildren = 48;
    static constexpr int kGroup = 8;

    void SetUp() override {
        ASSERT_TRUE(tree.valid());
        if (GetParam() == MapsReader::Query && !queryReaderWorks())
            GTEST_SKIP() << "this kernel has no PROCMAP_QUERY ioctl";
        const auto copy = [&](const std::string &name) {
            const std::string path = (tree.root() / (name + ".so")).string();
            std::error_code error;
            if (!std::filesystem::exists(path)) std::filesystem::copy_file(testing_support::probeLibrary(), path, error);
            EXPECT_FALSE(error) << error.message();
            return path;
        };
        for (int i = 0; i < kChildren; ++i) {
            children.push_back(std::make_unique<ProbeChild>(std::vector<std::string>{
                copy("tvpall"), copy("tvpgrp" + std::to_string(i / kGroup)), copy("tvpown" + std::to_string(i))}));
            ASSERT_TRUE(children.back()->loaded());
            pids.push_back(children.back()->pid());
        }
        pids.push_back(::getpid());
    }

    std::vector<ModuleRecord> scanWith(std::size_t threads, std::vector<int> only) const {
        ProcScanner scanner({"/proc", GetParam(), std::move(only), threads});
        return scanOrFail(scanner);
    }

    TempTree tree;
    std::vector<std::unique_ptr<ProbeChild>> children;
    std::vector<int> pids;
};

TEST_P(LoadInParallel, TheChildrenGiveTheSameRowsOnAnyNumberOfThreads) {
    const auto expected = scanWith(1, pids);
    const ModuleRecord *all = byPath(expected, (tree.root() / "tvpall.so").string());
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->usage, kChildren);
    const ModuleRecord *group = byPath(expected, (tree.root() / "tvpgrp3.so").string());
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->usage, kGroup);
    for (const std::size_t threads : {std::size_t{2}, std::size_t{3}, std::size_t{8}, std::size_t{0}}) {
        SCOPED_TRACE(threads);
        const auto got = scanWith(threads, pids);
        EXPECT_EQ(got, expected) << listDifference(got, expected);
    }
}

// A /proc listed while it is read: the children and this process, each
// under many numbers, in a /proc of the test's own (the machine's other
// processes come and go as they like).  The threads start on the first
// batches of the listing while the rest is listed, and the rows are those
// of one thread.
TEST_P(LoadInParallel, AProcListedWhileItIsReadGivesTheSameRows) {
    ProcView view;
    ASSERT_TRUE(view.valid());
    constexpr int kEntries = 640;
    for (int i = 0; i < kEntries; ++i) view.add(pids[static_cast<std::size_t>(i) % pids.size()], 3'000'000 + i);
    const auto scan = [&](std::size_t threads) {
        ProcScanner scanner({view.root(), GetParam(), {}, threads});
        return scanOrFail(scanner);
    };
    const auto expected = scan(1);
    const ModuleRecord *all = byPath(expected, (tree.root() / "tvpall.so").string());
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->usage, kEntries / pids.size() * kChildren + kEntries % pids.size());
    for (const std::size_t threads : {std::size_t{2}, std::size_t{8}, std::size_t{16}, std::size_t{0}}) {
        SCOPED_TRACE(threads);
        const auto got = scan(threads);
        EXPECT_EQ(got, expected) << listDifference(got, expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, LoadInParallel, ::testing::Values(MapsReader::Text, MapsReader::Query),
                         [](const ::testing::TestParamInfo<MapsReader> &row) {
                             return row.param == MapsReader::Text ? "Text" : "Query";
                         });

}  // namespace
