// What the scanner's threads need from the host: how many CPUs this process
// may run on, and threads that leave every signal to the program's own.
#pragma once

#include <csignal>
#include <cstddef>

namespace platform::toolhelp {

// The CPUs in this process's affinity mask (taskset, cgroups), at least 1.
std::size_t usableCpus();

// A cache line of the CPUs the threads run on: what one thread writes while
// others read or write beside it starts a line of its own, so that no
// write takes the line from under another thread.
inline constexpr std::size_t kCacheLine = 64;

// Blocks every signal on the calling thread while it lives, so that the
// threads it starts meanwhile inherit a mask that blocks them all; the
// previous mask comes back when it goes.
class SignalShield {
public:
    SignalShield();
    ~SignalShield();
    SignalShield(const SignalShield &) = delete;
    SignalShield &operator=(const SignalShield &) = delete;

private:
    sigset_t previous_;
    bool blocked_ = false;
};

}  // namespace platform::toolhelp
