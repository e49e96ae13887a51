// The /proc reader over a /proc tree made in a temporary directory.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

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

TEST(ProcScanner, MissingProcDirectoryIsAFailureNotAnEmptyList) {
    ProcScanner scanner({"/nonexistent/toolhelp-proc", MapsReader::Automatic, {}});
    const auto records = scanner.scan();
    ASSERT_FALSE(records.ok());
    EXPECT_NE(records.reason().find("/nonexistent/toolhelp-proc"), std::string::npos);
}

}  // namespace
