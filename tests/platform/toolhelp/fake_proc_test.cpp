// The /proc reader over a /proc tree made in a temporary directory.

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/text.h"
#include "temp_tree.h"
#include "toolhelp/proc_scanner.h"

namespace {

using platform::toolhelp::MapsReader;
using platform::toolhelp::ModuleRecord;
using platform::toolhelp::ProcScanner;
using platform::toolhelp::ProcScanOptions;

std::string mapsLine(std::uint64_t inode, const std::string &path, const char *perms = "r-xp") {
    return "55d0-55e0 " + std::string(perms) + " 00000000 08:01 " + std::to_string(inode) + "    " + path + "\n";
}

std::vector<std::pair<std::string, std::uint16_t>> pathsAndUsage(const std::vector<ModuleRecord> &records) {
    std::vector<std::pair<std::string, std::uint16_t>> out;
    for (const auto &r : records) out.emplace_back(r.path, r.usage);
    return out;
}
using Listing = std::vector<std::pair<std::string, std::uint16_t>>;

class FakeProc : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tree.valid());
        // 100: a program whose maps file is longer than the first read
        // buffer; the module it names last must still be seen.
        std::string big = mapsLine(1, "/lib/libc.so.6") + mapsLine(2, "/bin/app");
        for (int i = 0; i < 4000; ++i) big += mapsLine(1, "/lib/libc.so.6", "r--p");
        big += mapsLine(3, "/lib/liblast.so");
        tree.write("100/maps", big);
        // 200: garbage around one good line, which counts.
        tree.write("200/maps", std::string("\x01\x02garbage\n\n", 11) + "7f-" + "\n" +
                                   mapsLine(1, "/lib/libc.so.6") + "zzzz r-xp\n");
        // 300 exited between the listing and the open.
        std::filesystem::create_directories(tree.root() / "300");
        // 400's maps cannot be read; 500's is a dangling link.
        std::filesystem::create_directories(tree.root() / "400/maps");
        tree.write("500/cmdline", "x");
        std::filesystem::create_symlink(tree.root() / "gone/maps", tree.root() / "500/maps");
        // Not processes: these would count 100 twice or add a stray module.
        std::filesystem::create_directory_symlink(tree.root() / "100", tree.root() / "self");
        tree.write("12x/maps", mapsLine(9, "/bin/stray"));
        tree.write("sys/maps", mapsLine(9, "/bin/stray"));
    }

    ProcScanOptions options(MapsReader reader = MapsReader::Automatic, std::vector<int> pids = {}) const {
        return {tree.root().string(), reader, std::move(pids)};
    }

    TempTree tree;
};

TEST_F(FakeProc, ListsReadableProcessesAndSkipsTheRest) {
    ProcScanner scanner(options());
    const Listing expected = {{"/bin/app", 1}, {"/lib/libc.so.6", 2}, {"/lib/liblast.so", 1}};
    const auto first = scanner.scan();
    ASSERT_TRUE(first.ok()) << first.reason();
    EXPECT_EQ(pathsAndUsage(*first), expected);
    // Plain files do not answer the ioctl, so the automatic reader fell back.
    EXPECT_EQ(scanner.reader(), MapsReader::Text);
    // A second scan starts from nothing: counts do not add up across scans.
    const auto second = scanner.scan();
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(*second, *first);
}

TEST_F(FakeProc, ScansOnlyTheProcessesAskedFor) {
    ProcScanner scanner(options(MapsReader::Text, {200, 300, 200, 999}));
    const auto records = scanner.scan();
    ASSERT_TRUE(records.ok());
    EXPECT_EQ(pathsAndUsage(*records), (Listing{{"/lib/libc.so.6", 1}}));
}

TEST_F(FakeProc, ProcessThatVanishesBetweenScansDropsOut) {
    ProcScanner scanner(options(MapsReader::Text));
    ASSERT_TRUE(scanner.scan().ok());
    std::filesystem::remove_all(tree.root() / "100");
    const auto records = scanner.scan();
    ASSERT_TRUE(records.ok());
    EXPECT_EQ(pathsAndUsage(*records), (Listing{{"/lib/libc.so.6", 1}}));
}

TEST_F(FakeProc, QueryReaderFailsWhereTheIoctlIsMissing) {
    ProcScanner scanner(options(MapsReader::Query));
    const auto records = scanner.scan();
    EXPECT_FALSE(records.ok());
}

// Thousands of files whose names collide after the nine-byte cut, spread
// over processes that come and go: every module has its own name and
// handle, and a file keeps both from scan to scan.
TEST(ProcScanner, CollidingNamesGiveEachFileItsOwnNameAndHandle) {
    TempTree tree;
    ASSERT_TRUE(tree.valid());
    const std::vector<std::string> stems = {"libbrotlicommon", "libbrotlidec", "libbrotlienc", "LIBBROTLIX",
                                            "x86_64-linux-gnu-ld", "x86_64-linux-gnu-g++-12", "_json", "_ctypes"};
    constexpr int processes = 40, filesPerProcess = 100;
    const auto startProcess = [&](int p) {
        std::string maps;
        for (int f = 0; f < filesPerProcess; ++f) {
            const int file = (p * 37 + f * 11) % 3000;  // shared between processes, in no order
            maps += mapsLine(static_cast<std::uint64_t>(file) + 1,
                             "/d" + std::to_string(file % 97) + "/" + stems[file % stems.size()] + ".so." +
                                 std::to_string(file));
        }
        tree.write(std::to_string(1000 + p) + "/maps", maps);
    };
    for (int p = 0; p < processes; ++p) startProcess(p);

    ProcScanner scanner({tree.root().string(), MapsReader::Text, {}});
    const auto check = [](const std::vector<ModuleRecord> &records) {
        std::set<std::string> names;
        std::set<std::uint16_t> handles;
        for (const ModuleRecord &r : records) {
            EXPECT_TRUE(names.insert(platform::lowercase(r.name)).second) << "name " << r.name << " twice";
            EXPECT_TRUE(handles.insert(r.handle).second) << "handle " << r.handle << " twice";
            EXPECT_TRUE(r.handle >= 1 && r.handle <= 0x7FFF) << r.handle;
            EXPECT_LE(r.name.size(), 9u);
        }
    };
    const auto first = scanner.scan();
    ASSERT_TRUE(first.ok());
    ASSERT_GT(first->size(), 2000u);
    check(*first);

    // Half the processes end and others start; the files seen before keep
    // their names and handles.
    for (int p = 0; p < processes; p += 2) std::filesystem::remove_all(tree.root() / std::to_string(1000 + p));
    tree.write("5000/maps", mapsLine(90001, "/late/libbrotlienc.so.1") + mapsLine(90002, "/late/_json.so"));
    const auto second = scanner.scan();
    ASSERT_TRUE(second.ok());
    check(*second);
    std::map<std::string, std::pair<std::string, std::uint16_t>> before;
    for (const ModuleRecord &r : *first) before[r.path] = {r.name, r.handle};
    int kept = 0;
    for (const ModuleRecord &r : *second) {
        const auto it = before.find(r.path);
        if (it == before.end()) continue;
        ++kept;
        EXPECT_EQ(it->second, std::make_pair(r.name, r.handle)) << r.path;
    }
    EXPECT_GT(kept, 1000);

    // A fresh scanner of the same tree names every file as the first did.
    ProcScanner again({tree.root().string(), MapsReader::Text, {}});
    std::filesystem::remove_all(tree.root() / "5000");
    for (int p = 0; p < processes; p += 2) startProcess(p);
    const auto replay = again.scan();
    ASSERT_TRUE(replay.ok());
    EXPECT_EQ(*replay, *first);
}

// The maps text writes a newline as \012 and leaves a backslash alone, so
// three files, whose names hold a newline, the four characters "\012", and
// one of each, print as one text.  The text reader asks the process's root
// which file each line's inode is, and each keeps its own path; where the
// root cannot tell (it names no such file), the escapes are newlines.
TEST(ProcScanner, PathsWhoseTextIsAmbiguousAreReadAsTheFileOfTheirInode) {
    TempTree tree;
    ASSERT_TRUE(tree.valid());
    const std::string folder = (tree.root() / "files").string();
    const std::vector<std::string> names = {"lit\nx\nz.so", "lit\\012x\\012z.so", "lit\\012x\nz.so"};
    std::string maps;
    for (const std::string &name : names) {
        const std::string path = tree.write("files/" + name, "x").string();
        struct stat status {};
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        char device[32];
        std::snprintf(device, sizeof device, "%02x:%02x", major(status.st_dev), minor(status.st_dev));
        maps += "55d0-55e0 r-xp 00000000 " + std::string(device) + " " + std::to_string(status.st_ino) + " " +
                folder + "/lit\\012x\\012z.so\n";
    }
    // One whose inode no file of that path has.
    maps += "55d0-55e0 r-xp 00000000 08:01 4000000001 " + folder + "/lit\\012x\\012z.so\n";
    tree.write("700/maps", maps);
    std::filesystem::create_directory_symlink("/", tree.root() / "700/root");

    ProcScanner scanner({tree.root().string(), MapsReader::Text, {}});
    const auto records = scanner.scan();
    ASSERT_TRUE(records.ok()) << records.reason();
    std::vector<std::string> paths;
    for (const ModuleRecord &r : *records) paths.push_back(r.path);
    std::sort(paths.begin(), paths.end());
    std::vector<std::string> expected = {folder + "/lit\nx\nz.so", folder + "/lit\nx\nz.so"};
    for (const std::string &name : {names[1], names[2]}) expected.push_back(folder + "/" + name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(paths, expected);
}

// A maps file no kernel writes is read to a bound, and the list says the
// process was cut rather than leaving it out or reading forever.
TEST_F(FakeProc, MapsBeyondWhatAnyKernelWritesAreReadToABoundAndTheProcessCountedAsCut) {
    // 600 never ends; 700 has a line longer than any path allows, between
    // two good ones; 800 is an ordinary process.
    std::filesystem::create_directories(tree.root() / "600");
    std::filesystem::create_symlink("/dev/zero", tree.root() / "600/maps");
    // After it come more lines than one read takes.
    std::string after;
    for (int i = 0; i < 3000; ++i) after += mapsLine(100 + i, "/lib/after/lib" + std::to_string(i) + ".so");
    tree.write("700/maps", mapsLine(11, "/lib/libfirst.so") + std::string(200'000, 'x') + "\n" + after +
                               mapsLine(12, "/lib/libafter.so"));
    tree.write("800/maps", mapsLine(13, "/lib/libplain.so"));
    ProcScanner scanner(options(MapsReader::Text, {600, 700, 800}));
    const auto records = scanner.scan();
    ASSERT_TRUE(records.ok()) << records.reason();
    std::set<std::string> paths;
    for (const ModuleRecord &r : *records) paths.insert(r.path);
    EXPECT_EQ(paths.size(), 3003u) << "every good line is read";
    for (const char *path : {"/lib/libfirst.so", "/lib/after/lib0.so", "/lib/after/lib2999.so", "/lib/libafter.so",
                             "/lib/libplain.so"})
        EXPECT_EQ(paths.count(path), 1u) << path;
    EXPECT_EQ(scanner.shortfall().processesCut, 2u);
    EXPECT_EQ(scanner.shortfall().processesUnread, 0u);
    EXPECT_FALSE(scanner.shortfall().whole());
}

// More files than a list holds: the first by name are listed, one handle
// each within 1..0x7FFF, and the scan says how many did not fit.
TEST_F(FakeProc, FilesPastWhatAListHoldsAreCountedAsLeftOut) {
    std::string maps;
    for (int i = 0; i < 32767 + 233; ++i) maps += mapsLine(10000 + i, "/lib/many/m" + std::to_string(100000 + i));
    tree.write("900/maps", maps);
    ProcScanner scanner(options(MapsReader::Text, {900}));
    const auto records = scanner.scan();
    ASSERT_TRUE(records.ok()) << records.reason();
    ASSERT_EQ(records->size(), 32767u);
    EXPECT_EQ(records->back().path, "/lib/many/m132766");
    EXPECT_EQ(scanner.shortfall().filesLeftOut, 233u);
    std::set<std::uint16_t> handles;
    for (const ModuleRecord &r : *records) {
        EXPECT_TRUE(r.handle >= 1 && r.handle <= 0x7FFF) << r.handle;
        handles.insert(r.handle);
    }
    EXPECT_EQ(handles.size(), records->size());
}

// An empty or unreadable /proc is a failure with its reason, never an
// empty list that looks like a machine without modules.
TEST(ProcScanner, AProcThatListsOrLetsReadNoProcessIsAFailure) {
    struct Row {
        const char *what;
        std::vector<std::string> processDirectories;
        const char *reason;
    };
    const std::vector<Row> rows = {
        {"no process directories", {}, " lists no processes"},
        {"processes whose maps are gone", {"300", "301"}, "no process in "},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        TempTree tree;
        ASSERT_TRUE(tree.valid());
        tree.write("version", "not a process");
        for (const std::string &pid : row.processDirectories) std::filesystem::create_directories(tree.root() / pid);
        ProcScanner scanner({tree.root().string(), MapsReader::Text, {}});
        const auto records = scanner.scan();
        ASSERT_FALSE(records.ok());
        EXPECT_NE(records.reason().find(row.reason), std::string::npos) << records.reason();
        EXPECT_EQ(scanner.shortfall().failure, records.reason());
    }
}

TEST(ProcScanner, MissingProcDirectoryIsAFailureNotAnEmptyList) {
    ProcScanner scanner({"/nonexistent/toolhelp-proc", MapsReader::Automatic, {}});
    const auto records = scanner.scan();
    ASSERT_FALSE(records.ok());
    EXPECT_NE(records.reason().find("/nonexistent/toolhelp-proc"), std::string::npos);
}

}  // namespace
