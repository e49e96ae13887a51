// Children of a test end with it.  A helper process stands in for a test:
// it starts a child one way or another, reports the child's pid and is then
// killed with SIGKILL, as a crashed or stopped test would be; the child must
// be gone within a couple of seconds.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

using testing_support::ChildProcess;
using testing_support::ProbeChild;

constexpr int goneWithin = 2000;  // milliseconds

struct Way {
    const char *name;
    // In the helper: starts a child and gives its pid once the child is past
    // its start, or -1.
    std::function<pid_t()> start;
};

bool readyOn(int descriptor) {
    char status = 0;
    const bool ready = ::read(descriptor, &status, 1) == 1 && status == 'R';
    ::close(descriptor);
    return ready;
}

const std::vector<Way> ways = {
    // The traps: nothing tells these two to end but their parent's death.
    {"a program that holds its own input open",
     [] {
         int input[2], output[2];
         if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return pid_t{-1};
         testing_support::ChildStart start;
         start.descriptors = {{input[0], STDIN_FILENO}, {output[1], STDOUT_FILENO}, {input[1], 3}};
         auto *child = new ChildProcess({testing_support::probeChildProgram()}, start);
         ::close(output[1]);
         return readyOn(output[0]) ? child->pid() : -1;
     }},
    {"a fork that pauses",
     [] {
         int ready[2];
         if (::pipe2(ready, O_CLOEXEC) != 0) return pid_t{-1};
         const pid_t child = testing_support::forkEndingWithParent();
         if (child == 0) {
             if (::write(ready[1], "R", 1) != 1) ::_exit(1);
             for (;;) ::pause();
         }
         ::close(ready[1]);
         return readyOn(ready[0]) ? child : -1;
     }},
    {"a probe child holding a library",
     [] {
         auto *probe = new ProbeChild({testing_support::probeLibrary()});
         return probe->loaded() ? probe->pid() : -1;
     }},
};

// Orphans come back to this process, so the test reaps what it made.
class Subreaper {
public:
    Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

TEST(TestChildren, EndWhenTheTestProcessIsKilled) {
    const Subreaper subreaper;
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        int report[2];
        ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
        const pid_t helper = testing_support::forkEndingWithParent();
        ASSERT_GE(helper, 0);
        if (helper == 0) {
            ::close(report[0]);
            // The children it starts are left to their fate on purpose.
            const pid_t child = way.start();
            if (::write(report[1], &child, sizeof child) != sizeof child) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(report[1]);
        pid_t child = -1;
        const bool reported = ::read(report[0], &child, sizeof child) == sizeof child;
        ::close(report[0]);
        ::kill(helper, SIGKILL);
        ::waitpid(helper, nullptr, 0);
        ASSERT_TRUE(reported && child > 0) << "the helper started no child";
        // An orphan now, and so this process's child: it is reaped here.
        bool gone = false;
        for (int waited = 0; !gone && waited < goneWithin; waited += 10) {
            const pid_t reaped = ::waitpid(child, nullptr, WNOHANG);
            gone = reaped == child || (reaped < 0 && ::kill(child, 0) != 0);
            if (!gone) ::poll(nullptr, 0, 10);
        }
        if (!gone) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
        EXPECT_TRUE(gone) << "the child outlived its test process";
    }
}

TEST(TestChildren, GoWithTheirObjects) {
    pid_t pid;
    {
        // A probe child that writes to its own input: it waits for ever.
        int pipe[2];
        ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
        testing_support::ChildStart start;
        start.descriptors = {{pipe[0], STDIN_FILENO}, {pipe[1], STDOUT_FILENO}};
        ChildProcess waiting({testing_support::probeChildProgram()}, start);
        ::close(pipe[0]);
        ::close(pipe[1]);
        ASSERT_TRUE(waiting.running());
        pid = waiting.pid();
        EXPECT_FALSE(waiting.waitFor(std::chrono::milliseconds(50))) << "it ended by itself";
    }
    EXPECT_EQ(::kill(pid, 0), -1) << "still there, or not reaped";
    EXPECT_EQ(errno, ESRCH);

    ProbeChild probe({testing_support::probeLibrary()});
    ASSERT_TRUE(probe.loaded());
    pid = probe.pid();
    probe.stop();
    EXPECT_EQ(::kill(pid, 0), -1) << "stop() left it running, or not reaped";
    EXPECT_EQ(errno, ESRCH);
}

TEST(TestChildren, AProbeChildSaysWhetherEveryLibraryLoaded) {
    struct Case {
        const char *name;
        std::vector<std::string> libraries;
        bool loaded;
    };
    const std::vector<Case> cases = {
        {"one that is missing among good ones", {testing_support::probeLibrary(), "/nonexistent/lib.so"}, false},
        {"none at all", {}, true},
        {"the probe library", {testing_support::probeLibrary()}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProbeChild probe(c.libraries);
        EXPECT_EQ(probe.loaded(), c.loaded);
    }
}

}  // namespace
