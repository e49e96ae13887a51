// A process the test starts and waits for without sleeping: its exit is
// watched through a pidfd.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// The status stays empty until waitFor() has collected the process, so running() means "not yet
// collected", even if the process has already exited. Copying is deleted because two owners would
// both signal the process and close the descriptor.
class SpawnedProcess {
public:
    // Starts `argv[0]` with `environment`; `actions` may set up descriptors.
    SpawnedProcess(const std::vector<std::string> &argv, const std::vector<std::string> &environment,
                   const posix_spawn_file_actions_t *actions = nullptr) {
        std::vector<char *> args, env;
        // The pointers refer to the caller's strings, which outlive the spawn call. Both arrays
        // must end in a null pointer.
        for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        for (const std::string &e : environment) env.push_back(const_cast<char *>(e.c_str()));
        args.push_back(nullptr);
        env.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], actions, nullptr, args.data(), env.data()) != 0) pid_ = -1;
        if (pid_ > 0) pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    }
    ~SpawnedProcess() {
        if (running()) {
            ::kill(pid_, SIGKILL);
            waitFor(std::chrono::seconds(10));
        }
        if (pidfd_ >= 0) ::close(pidfd_);
    }
    SpawnedProcess(const SpawnedProcess &) = delete;
    SpawnedProcess &operator=(const SpawnedProcess &) = delete;

    bool started() const { return pid_ > 0 && pidfd_ >= 0; }
    bool running() const { return started() && !status_; }

    // The wait status once the process has ended within `limit`.
    std::optional<int> waitFor(std::chrono::milliseconds limit) {
        // A process can be collected only once, so later calls return the stored status.
        if (status_ || !started()) return status_;
        // A pidfd becomes readable when its process ends, so waitpid() below does not block. On a
        // timeout nothing is collected and the caller may wait again.
        pollfd watch{pidfd_, POLLIN, 0};
        if (::poll(&watch, 1, static_cast<int>(limit.count())) != 1) return std::nullopt;
        int status = 0;
        if (::waitpid(pid_, &status, 0) == pid_) status_ = status;
        return status_;
    }

    void terminate() {
        if (running()) ::kill(pid_, SIGTERM);
    }

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    std::optional<int> status_;
};
