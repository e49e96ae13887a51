// Processes a test starts, which end with their test.  Each is started so
// that the kernel kills it (SIGKILL) when the thread that started it ends:
// a test that crashes or is killed leaves none behind.  The objects here
// also kill and reap theirs when they go.
//
// "The thread that started it": start children from the test's own thread,
// not from a thread that ends before they should.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// A user for a child to run as; only root may start one so.
struct Account {
    uid_t uid;
    gid_t gid;
};

// fork(), with a child that ends when this thread does.  0 in the child, the
// child's pid here, -1 when it failed.  The child of a process with threads
// makes only async-signal-safe calls until it execs or exits.
pid_t forkEndingWithParent();

struct ChildStart {
    // None: this process's own.
    std::optional<std::vector<std::string>> environment;
    // (descriptor here, number in the child): the child has each under that
    // number, whatever its close-on-exec flag here.
    std::vector<std::pair<int, int>> descriptors;
    std::optional<Account> user;
};

// A program the test runs: argv[0] is its path.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string> &argv, const ChildStart &start = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool started() const { return pid_ > 0; }
    bool running();
    pid_t pid() const { return pid_; }

    // The wait status once the process has ended, waiting at most `limit`
    // for it; none while it still runs.  It is reaped then.
    std::optional<int> waitFor(std::chrono::milliseconds limit);
    void terminate();  // SIGTERM
    void kill();       // SIGKILL, and reaps it

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;  // -1 where the kernel has none: waitFor polls instead
    std::optional<int> status_;
};

// The probe child (probe_child.cpp) and the library that only the tests'
// own children load.
std::string probeChildProgram();
std::string probeLibrary();

struct ProbeStart {
    std::string program = probeChildProgram();  // or a copy of it under another name
    std::optional<Account> user;
};

// The probe child holding `libraries` mapped (dlopen) until it is stopped.
class ProbeChild {
public:
    explicit ProbeChild(const std::vector<std::string> &libraries, const ProbeStart &start = {});
    ~ProbeChild();
    ProbeChild(const ProbeChild &) = delete;
    ProbeChild &operator=(const ProbeChild &) = delete;

    // Whether it runs with every library loaded.
    bool loaded() const { return loaded_; }
    // What it reported: 'R' loaded, 'F' failed, 'N' no namespace of its own
    // could be had; 0 when it said nothing.
    char status() const { return status_; }
    pid_t pid() const { return process_ ? process_->pid() : -1; }

    // Lets it end and reaps it, so its /proc entry is gone.
    void stop();

private:
    std::optional<ChildProcess> process_;
    int input_ = -1;  // its standard input: it ends when this closes
    bool loaded_ = false;
    char status_ = 0;
};

}  // namespace testing_support
