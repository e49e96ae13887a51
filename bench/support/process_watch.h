// Another process, measured from outside through /proc: its peak and
// current resident memory, its CPU time.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/result.h"

namespace bench {

// A field of /proc/PID/status in bytes ("VmHWM", "VmRSS").
std::optional<std::uint64_t> statusBytes(pid_t pid, const std::string &field);

// utime + stime of /proc/PID/stat, in seconds.
std::optional<double> cpuSeconds(pid_t pid);

// A child started with a pipe to its standard input and one from its
// standard output; killed and reaped when it goes.
class ChildProcess {
public:
    static platform::Result<std::unique_ptr<ChildProcess>> start(const std::vector<std::string> &argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    pid_t pid() const { return pid_; }
    bool send(const std::string &line);
    // Sends "ping" and waits for the line that starts with "pong": every
    // command before it is handled.  The rest of that line, or nothing when
    // the child has gone.
    std::optional<std::string> settled();

private:
    ChildProcess() = default;

    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
};

}  // namespace bench
