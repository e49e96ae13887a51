#include "child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

extern char **environ;

namespace testing_support {

namespace {

constexpr int execFailed = 127;
constexpr auto stopLimit = std::chrono::seconds(10);

// The kernel signals a child when its parent thread ends; a parent that
// ended before the call is missed, and the child has a new parent by then.
bool endsWithParent(pid_t parent) { return ::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() == parent; }

std::vector<char *> pointersTo(const std::vector<std::string> &strings) {
    std::vector<char *> pointers;
    for (const std::string &s : strings) pointers.push_back(const_cast<char *>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// What the child needs, made before the fork: the child may not allocate.
struct Prepared {
    std::vector<char *> argv;
    std::vector<char *> env;  // empty: this process's environment
    std::vector<int> moved;   // one for each descriptor given
    int above = 0;            // higher than every descriptor number in play
};

// In the child, between fork and exec: async-signal-safe calls only.  Each
// descriptor first moves above every number in play, so that putting one in
// place never closes one still to come.
[[noreturn]] void execChild(pid_t parent, Prepared &prepared, const ChildStart &start) {
    for (std::size_t i = 0; i < start.descriptors.size(); ++i) {
        prepared.moved[i] = ::fcntl(start.descriptors[i].first, F_DUPFD_CLOEXEC, prepared.above);
        if (prepared.moved[i] < 0) ::_exit(execFailed);
    }
    for (std::size_t i = 0; i < start.descriptors.size(); ++i)
        if (::dup2(prepared.moved[i], start.descriptors[i].second) < 0) ::_exit(execFailed);
    if (start.user) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(start.user->gid) != 0 || ::setuid(start.user->uid) != 0)
            ::_exit(execFailed);
        // A change of user clears the parent-death signal: ask again.
        if (!endsWithParent(parent)) ::_exit(execFailed);
    }
    ::execve(prepared.argv[0], prepared.argv.data(), prepared.env.empty() ? environ : prepared.env.data());
    ::_exit(execFailed);
}

}  // namespace

pid_t forkEndingWithParent() {
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0 && !endsWithParent(parent)) ::_exit(execFailed);
    return child;
}

ChildProcess::ChildProcess(const std::vector<std::string> &argv, const ChildStart &start) {
    if (argv.empty()) return;
    Prepared prepared;
    prepared.argv = pointersTo(argv);
    if (start.environment) prepared.env = pointersTo(*start.environment);
    prepared.moved.resize(start.descriptors.size());
    for (const auto &[here, there] : start.descriptors) prepared.above = std::max({prepared.above, here + 1, there + 1});
    const pid_t parent = ::getpid();
    const pid_t child = forkEndingWithParent();
    if (child == 0) execChild(parent, prepared, start);
    if (child < 0) return;
    pid_ = child;
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

ChildProcess::~ChildProcess() {
    kill();
    if (pidfd_ >= 0) ::close(pidfd_);
}

bool ChildProcess::running() {
    if (!started() || status_) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
    return !status_;
}

std::optional<int> ChildProcess::waitFor(std::chrono::milliseconds limit) {
    if (!running()) return status_;
    if (pidfd_ >= 0) {
        pollfd watch{pidfd_, POLLIN, 0};
        if (::poll(&watch, 1, static_cast<int>(limit.count())) != 1) return std::nullopt;
        int status = 0;
        if (::waitpid(pid_, &status, 0) == pid_) status_ = status;
        return status_;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (running() && std::chrono::steady_clock::now() < deadline) ::poll(nullptr, 0, 10);
    return status_;
}

void ChildProcess::terminate() {
    if (running()) ::kill(pid_, SIGTERM);
}

void ChildProcess::kill() {
    if (!running()) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_) status_ = status;
}

std::string probeChildProgram() { return PROBE_CHILD_PROGRAM; }

std::string probeLibrary() { return PROBE_LIBRARY; }

ProbeChild::ProbeChild(const std::vector<std::string> &libraries, const ProbeStart &start) {
    // Close-on-exec, so that no later child holds this one's pipes open.
    int toChild[2], fromChild[2];
    if (::pipe2(toChild, O_CLOEXEC) != 0) return;
    if (::pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return;
    }
    std::vector<std::string> argv{start.program};
    argv.insert(argv.end(), libraries.begin(), libraries.end());
    ChildStart how;
    how.descriptors = {{toChild[0], STDIN_FILENO}, {fromChild[1], STDOUT_FILENO}};
    how.user = start.user;
    process_.emplace(argv, how);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    input_ = toChild[1];
    loaded_ = process_->started() && ::read(fromChild[0], &status_, 1) == 1 && status_ == 'R';
    ::close(fromChild[0]);
}

ProbeChild::~ProbeChild() {
    if (input_ >= 0) ::close(input_);
}

void ProbeChild::stop() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
    if (process_ && !process_->waitFor(stopLimit)) process_->kill();
}

}  // namespace testing_support
