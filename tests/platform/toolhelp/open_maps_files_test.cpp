// Keeping maps files open from one scan to the next: each kept file found
// again by its process id, high above the program's other descriptors,
// closed once a scan does not meet its process, within a budget, and kept
// by several threads at once.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "toolhelp/open_maps_files.h"

namespace {

using platform::toolhelp::MapsFileTrust;
using platform::toolhelp::OpenMapsFiles;

int anyFile() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

// Files are kept above descriptor 1024, which the file limit may not allow.
#define SKIP_UNLESS_ROOM_FOR(files, count)                                                  \
    if ((files).budget() < (count)) GTEST_SKIP() << "the file limit leaves room for " << (files).budget()
bool isOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(OpenMapsFiles, KeepsWhatEachScanMeetsAndClosesTheRest) {
    OpenMapsFiles files(100);
    SKIP_UNLESS_ROOM_FOR(files, 100u);
    files.beginScan(10);
    EXPECT_EQ(files.find(41).fd, -1);
    const int given = anyFile();
    ASSERT_TRUE(files.keep(41, given, {}));
    ASSERT_TRUE(files.keep(42, anyFile(), {}));
    const int kept = files.find(41).fd;
    EXPECT_GE(kept, 1024) << "kept above the descriptors a select() can watch";
    EXPECT_FALSE(isOpen(given) && given != kept) << "the descriptor given is not left open as well";
    files.endScan();
    EXPECT_EQ(files.kept(), 2u);

    files.beginScan(10);  // meets 41 only
    EXPECT_EQ(files.find(41).fd, kept);
    const int other = files.find(43).fd;
    EXPECT_EQ(other, -1);
    files.endScan();
    EXPECT_EQ(files.kept(), 1u);
    EXPECT_TRUE(isOpen(kept));

    files.beginScan(10);  // 41 went stale: exec or exit
    ASSERT_EQ(files.find(41).fd, kept);
    files.forget(41);
    EXPECT_FALSE(isOpen(kept));
    EXPECT_EQ(files.find(41).fd, -1);
    ASSERT_TRUE(files.keep(41, anyFile(), {})) << "opened anew";
    files.endScan();
    EXPECT_EQ(files.kept(), 1u);
}

// The descriptor table (FDSize) is grown when the files are made, which the
// program does before it starts any thread: grown later, with threads, it
// waits for the kernel's grace period.
TEST(OpenMapsFiles, GrowsTheDescriptorTableForItsFilesAtOnce) {
    const OpenMapsFiles files(4000);  // more than the other tests here keep
    SKIP_UNLESS_ROOM_FOR(files, 4000u);
    std::ifstream status("/proc/self/status");
    std::string line;
    long size = 0;
    while (std::getline(status, line))
        if (line.starts_with("FDSize:")) size = std::stol(line.substr(7));
    EXPECT_GE(size, 1024 + 4000);
}

TEST(OpenMapsFiles, KeepsNoMoreThanItsBudget) {
    OpenMapsFiles files(2);
    SKIP_UNLESS_ROOM_FOR(files, 2u);
    files.beginScan(10);
    EXPECT_TRUE(files.keep(1, anyFile(), {}));
    EXPECT_TRUE(files.keep(2, anyFile(), {}));
    const int third = anyFile();
    EXPECT_FALSE(files.keep(3, third, {}));
    EXPECT_TRUE(isOpen(third)) << "the caller still has it";
    ::close(third);
    EXPECT_EQ(files.kept(), 2u);
    EXPECT_FALSE(files.hasRoom());
    EXPECT_EQ(files.find(3).fd, -1);
    files.forget(2);
    EXPECT_TRUE(files.hasRoom());
}

// What the scanner found a file to answer for stays with it, also when the
// table is rebuilt after a scan that did not meet every process.
TEST(OpenMapsFiles, EachFileKeepsWhatItWasFoundToAnswerFor) {
    OpenMapsFiles files(100);
    SKIP_UNLESS_ROOM_FOR(files, 100u);
    const MapsFileTrust child{MapsFileTrust::UntilExec, 7777};
    const MapsFileTrust thread{MapsFileTrust::NoMemory};
    files.beginScan(10);
    ASSERT_TRUE(files.keep(41, anyFile(), child));
    ASSERT_TRUE(files.keep(42, anyFile(), thread));
    ASSERT_TRUE(files.keep(43, anyFile(), {}));
    files.endScan();
    files.beginScan(10);  // 43 went
    const auto first = files.find(41), second = files.find(42);
    files.endScan();
    files.beginScan(10);
    for (const auto &[pid, trust] : {std::pair{41, child}, std::pair{42, thread}}) {
        SCOPED_TRACE(pid);
        const OpenMapsFiles::Kept found = files.find(pid);
        EXPECT_EQ(found.fd, pid == 41 ? first.fd : second.fd);
        EXPECT_EQ(found.trust.kind, trust.kind);
        EXPECT_EQ(found.trust.startTime, trust.startTime);
    }
    EXPECT_EQ(files.find(43).fd, -1);
    files.endScan();
}

// A first scan sizes the table before /proc is listed to its end: what it
// keeps beyond that room is found from the next scan on, not opened again.
TEST(OpenMapsFiles, KeepsMoreThanTheScanExpectedForTheNext) {
    constexpr int kFiles = 1000;
    OpenMapsFiles files(kFiles);
    SKIP_UNLESS_ROOM_FOR(files, static_cast<std::size_t>(kFiles));
    files.beginScan(10);
    for (int pid = 1; pid <= kFiles; ++pid) ASSERT_TRUE(files.keep(pid, anyFile(), {})) << pid;
    files.endScan();
    EXPECT_EQ(files.kept(), static_cast<std::size_t>(kFiles));
    files.beginScan(10);
    std::set<int> found;
    for (int pid = 1; pid <= kFiles; ++pid)
        if (const int fd = files.find(pid).fd; fd >= 0) found.insert(fd);
    files.endScan();
    EXPECT_EQ(found.size(), static_cast<std::size_t>(kFiles)) << "each process's own file";
    EXPECT_EQ(files.kept(), static_cast<std::size_t>(kFiles));
}

// A process whose file was denied (another user's) is remembered so, with
// no descriptor, while the scans meet it.
TEST(OpenMapsFiles, RemembersADenialWhileTheScansMeetItsProcess) {
    OpenMapsFiles files(10);
    SKIP_UNLESS_ROOM_FOR(files, 1u);
    files.beginScan(10);
    files.deny(7);
    files.deny(8);
    files.endScan();
    files.beginScan(10);  // meets 7 only
    const OpenMapsFiles::Kept found = files.find(7);
    EXPECT_EQ(found.fd, -1);
    EXPECT_TRUE(found.denied);
    EXPECT_EQ(files.kept(), 0u) << "a denial holds no descriptor";
    files.endScan();
    files.beginScan(10);
    EXPECT_TRUE(files.find(7).denied);
    EXPECT_FALSE(files.find(8).denied) << "forgotten once a scan did not meet it";
    files.forget(7);  // readable now
    EXPECT_FALSE(files.find(7).denied);
    ASSERT_TRUE(files.keep(7, anyFile(), {}));
    files.endScan();
    files.beginScan(10);
    EXPECT_GE(files.find(7).fd, 0);
    EXPECT_FALSE(files.find(7).denied);
    files.endScan();
}

TEST(OpenMapsFiles, ThreadsKeepTheirOwnProcessesAtOnce) {
    constexpr int kThreads = 4, kEach = 300;
    OpenMapsFiles files(kThreads * kEach);
    SKIP_UNLESS_ROOM_FOR(files, static_cast<std::size_t>(kThreads * kEach));
    files.beginScan(kThreads * kEach);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&files, t] {
            for (int i = 0; i < kEach; ++i) {
                const int pid = 1 + i * kThreads + t;
                const int fd = anyFile();
                if (!files.keep(pid, fd, {})) ::close(fd);
                if (i % 3 == 0) files.forget(pid);
            }
        });
    for (std::thread &thread : threads) thread.join();
    files.endScan();
    files.beginScan(kThreads * kEach);
    std::size_t found = 0;
    for (int pid = 1; pid <= kThreads * kEach; ++pid) found += files.find(pid).fd >= 0;
    EXPECT_EQ(found, static_cast<std::size_t>(kThreads * (kEach - kEach / 3)));
    EXPECT_EQ(files.kept(), found);
}

}  // namespace
