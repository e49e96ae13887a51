// The /proc reader under the limits a careless or hostile user sets: few
// file descriptors, little memory.  Each run is in a child of its own, so
// that the limit binds the scan and nothing else of the test.

#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_tree.h"
#include "toolhelp/proc_scanner.h"

// The sanitizers' runtimes need descriptors of their own (UBSan's check of
// a virtual call makes a pipe to test the memory, ASan's thread start reads
// /proc/self/maps) and fault the program's correct code when there are
// none; a limit on the address space leaves no room for their shadow
// memory.  Those runs are left to the normal build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARVELIN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARVELIN_SANITIZED 1
#endif
#endif

namespace {

using platform::toolhelp::MapsReader;
using platform::toolhelp::ModuleRecord;
using platform::toolhelp::ProcScanner;
using platform::toolhelp::ProcScanOptions;
using testing_support::ProbeChild;

// What a scan in the child found, sent back whole in one write.
struct Outcome {
    bool ran = false;
    bool ok = false;
    char reason[200] = "";
    unsigned usage = 0;  // of the test's library
    unsigned unread = 0;
    bool againOk = false;  // a second scan, once the limit is lifted
    char againReason[200] = "";
};

void copyText(char (&to)[200], const std::string &text) {
    std::snprintf(to, sizeof to, "%s", text.c_str());
}

// Runs `scan` in a child after `limit` there; the child writes its Outcome
// on a pipe made before the limit.
Outcome inChild(const std::function<void()> &limit, const std::function<void(Outcome &)> &scan) {
    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    std::fflush(nullptr);
    const pid_t child = testing_support::forkEndingWithParent();
    if (child == 0) {
        ::close(pipeEnds[0]);
        static Outcome outcome;  // not on the heap: memory may be what is short
        limit();
        scan(outcome);
        outcome.ran = true;
        const ssize_t wrote = ::write(pipeEnds[1], &outcome, sizeof outcome);
        ::_exit(wrote == static_cast<ssize_t>(sizeof outcome) ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    Outcome outcome;
    if (child > 0) {
        ssize_t got;
        do got = ::read(pipeEnds[0], &outcome, sizeof outcome);
        while (got < 0 && errno == EINTR);
        if (got != static_cast<ssize_t>(sizeof outcome)) outcome = {};
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status)) ADD_FAILURE() << "the scanning child ended by signal " << WTERMSIG(status);
    }
    ::close(pipeEnds[0]);
    return outcome;
}

// The limit on descriptors that leaves exactly `spare` numbers free, soft
// and hard alike, as `ulimit -n` sets them.
void leaveDescriptors(int spare) {
    int limit = 0;
    for (int free = 0; free < spare; ++limit)
        if (::fcntl(limit, F_GETFD) < 0) ++free;
    if (spare == 0)
        while (::fcntl(limit, F_GETFD) >= 0) ++limit;
    const rlimit tight{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
    ::setrlimit(RLIMIT_NOFILE, &tight);
}

TEST(ResourceLimits, TooFewDescriptorsNeverMakeAProcessLookGone) {
#ifdef TARVELIN_SANITIZED
    GTEST_SKIP() << "the sanitizers' runtimes cannot work without descriptors of their own";
#endif
    TempTree tree;
    ASSERT_TRUE(tree.valid());
    const std::string library = (tree.root() / "libtvfdlimit.so").string();
    std::filesystem::copy_file(testing_support::probeLibrary(), library);
    std::vector<std::unique_ptr<ProbeChild>> children;
    for (int i = 0; i < 4; ++i) {
        children.push_back(std::make_unique<ProbeChild>(std::vector<std::string>{library}));
        ASSERT_TRUE(children.back()->loaded());
    }
    struct Row {
        int spare;
        bool ok;
        const char *reason;  // of a failure
    };
    // One descriptor more than the directory of /proc takes is enough, one
    // at a time: what the threads could not open at once is read again.
    const std::vector<Row> rows = {
        {0, false, "cannot open /proc: Too many open files"},
        {1, false, "no process in /proc could be read: Too many open files"},
        {2, true, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE("free descriptors: " + std::to_string(row.spare));
        const Outcome outcome = inChild([&] { leaveDescriptors(row.spare); },
                                        [&](Outcome &out) {
                                            ProcScanOptions options;
                                            options.threads = 8;
                                            ProcScanner scanner(options);
                                            const auto records = scanner.scan();
                                            out.ok = records.ok();
                                            if (!records.ok()) copyText(out.reason, records.reason());
                                            out.unread = static_cast<unsigned>(scanner.shortfall().processesUnread);
                                            if (records.ok())
                                                for (const ModuleRecord &r : *records)
                                                    if (r.path == library) out.usage = r.usage;
                                        });
        ASSERT_TRUE(outcome.ran);
        EXPECT_EQ(outcome.ok, row.ok) << outcome.reason;
        EXPECT_STREQ(outcome.reason, row.reason);
        if (row.ok) {
            EXPECT_EQ(outcome.usage, 4u) << "every child that maps the library is read";
            EXPECT_EQ(outcome.unread, 0u);
        }
    }
}

// The highest descriptor open.
int highestDescriptor() {
    int highest = -1;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd"))
        highest = std::max(highest, std::stoi(entry.path().filename().string()));
    return highest;
}

// Runs `work` as the first process of a PID namespace of its own, with
// that namespace's /proc mounted at `proc`: only the processes it starts are
// there, so nothing else on the machine can change what a scan meets.  The
// Outcome comes back through shared memory; `skip` says why it could not run.
void inOwnPidNamespace(const std::string &proc, Outcome &out, const std::function<void(Outcome &)> &work) {
    auto *shared = static_cast<Outcome *>(
        ::mmap(nullptr, sizeof(Outcome), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (shared == MAP_FAILED) return;
    new (shared) Outcome{};
    if (::unshare(CLONE_NEWNS | CLONE_NEWPID) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        copyText(out.againReason, std::string("no PID and mount namespace of its own: ") + std::strerror(errno));
        return;
    }
    const pid_t first = ::fork();
    if (first == 0) {
        if (::mount("proc", proc.c_str(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0) {
            copyText(shared->againReason, std::string("cannot mount a /proc: ") + std::strerror(errno));
            ::_exit(0);
        }
        work(*shared);
        ::_exit(0);
    }
    int status = 0;
    if (first > 0) ::waitpid(first, &status, 0);
    out = *shared;
    if (first > 0 && !WIFEXITED(status)) copyText(out.reason, "the namespace's first process ended by a signal");
    ::munmap(shared, sizeof(Outcome));
}

// The maps files kept from the last scan hold descriptors of their own (at
// 1,024 and up).  When the process has no other left, they are given back,
// and what could not be opened is read then.
TEST(ResourceLimits, KeptMapsFilesAreGivenBackWhenDescriptorsRunOut) {
#ifdef TARVELIN_SANITIZED
    GTEST_SKIP() << "the sanitizers' runtimes cannot work without descriptors of their own";
#endif
    TempTree tree;
    ASSERT_TRUE(tree.valid());
    const std::string library = (tree.root() / "libtvgiveback.so").string();
    std::filesystem::copy_file(testing_support::probeLibrary(), library);
    const std::string proc = (tree.root() / "proc").string();
    std::filesystem::create_directories(proc);
    const Outcome outcome = inChild([] {}, [&](Outcome &result) {
        inOwnPidNamespace(proc, result, [&](Outcome &out) {
            std::vector<std::unique_ptr<ProbeChild>> kept;
            for (int i = 0; i < 40; ++i) kept.push_back(std::make_unique<ProbeChild>(std::vector<std::string>{}));
            // Every process of the namespace but its first, this one: a
            // process that has not called exec since its fork has its kept
            // file checked with a read of its stat, which would take a
            // descriptor of its own.  One thread: helpers' thread ids would
            // be among those numbers, as parts of this process.
            ProcScanOptions options;
            options.procRoot = proc;
            options.threads = 1;
            for (int pid = 2; pid < 300; ++pid) options.pids.push_back(pid);
            ProcScanner scanner(options);
            if (!scanner.scan().ok() || highestDescriptor() < 1024) {
                copyText(out.againReason, "no maps files are kept here (no PROCMAP_QUERY, or a low hard limit)");
                return;
            }
            // Two processes the first scan did not see: the next must open their files.
            ProbeChild first({library}), second({library});
            if (!first.loaded() || !second.loaded()) {
                copyText(out.reason, "the children did not start");
                return;
            }
            rlimit now{};
            ::getrlimit(RLIMIT_NOFILE, &now);
            now.rlim_cur = static_cast<rlim_t>(highestDescriptor() + 1);
            if (::setrlimit(RLIMIT_NOFILE, &now) != 0) {
                copyText(out.reason, std::string("setrlimit: ") + std::strerror(errno));
                return;
            }
            int last = -1;
            for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) last = fd;
            ::close(last);  // for the directory of /proc
            const auto records = scanner.scan();
            out.ok = records.ok();
            if (!records.ok()) copyText(out.reason, records.reason());
            out.unread = static_cast<unsigned>(scanner.shortfall().processesUnread);
            if (records.ok())
                for (const ModuleRecord &r : *records)
                    if (r.path == library) out.usage = r.usage;
        });
    });
    ASSERT_TRUE(outcome.ran);
    if (outcome.againReason[0] != '\0') GTEST_SKIP() << outcome.againReason;
    ASSERT_TRUE(outcome.ok) << outcome.reason;
    EXPECT_EQ(outcome.usage, 2u);
    EXPECT_EQ(outcome.unread, 0u);
}


#ifndef TARVELIN_SANITIZED
// This process's address space now, in bytes.
rlim_t addressSpace() {
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    statm >> pages;
    return static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

#endif

// Out of memory, a scan fails with the reason; once memory is back, the
// next scan lists, or, had memory run out while the files were being named,
// fails too rather than give names it can no longer be sure of.
TEST(ResourceLimits, OutOfMemoryFailsTheScanWithItsReason) {
#ifdef TARVELIN_SANITIZED
    GTEST_SKIP() << "a sanitizer's shadow memory does not fit under a limit on the address space";
#else
    TempTree tree;
    ASSERT_TRUE(tree.valid());
    std::string maps;
    for (int i = 0; i < 60000; ++i)
        maps += "55d0-55e0 r-xp 00000000 08:01 " + std::to_string(1000 + i) + "    /lib/many/libfile" +
                std::to_string(i) + ".so\n";
    tree.write("100/maps", maps);
    const Outcome outcome = inChild(
        [] {
            const rlimit tight{addressSpace() + (rlim_t{4} << 20), RLIM_INFINITY};
            ::setrlimit(RLIMIT_AS, &tight);
        },
        [&](Outcome &out) {
            ProcScanner scanner({tree.root().string(), MapsReader::Text, {}, 1});
            const auto records = scanner.scan();
            out.ok = records.ok();
            if (!records.ok()) copyText(out.reason, records.reason());
            const rlimit lifted{RLIM_INFINITY, RLIM_INFINITY};
            ::setrlimit(RLIMIT_AS, &lifted);
            const auto again = scanner.scan();
            out.againOk = again.ok();
            if (!again.ok()) copyText(out.againReason, again.reason());
        });
    ASSERT_TRUE(outcome.ran);
    EXPECT_FALSE(outcome.ok);
    EXPECT_STREQ(outcome.reason, "out of memory");
    if (!outcome.againOk) {
        EXPECT_NE(std::string(outcome.againReason).find("names are no longer sure"), std::string::npos)
            << outcome.againReason;
    }
    std::printf("after memory came back, the next scan %s\n", outcome.againOk ? "listed" : outcome.againReason);
#endif
}

}  // namespace
