// What the scanner's threads need from the host: how many CPUs this process
// may run on, and threads that leave every signal to the program's own.
#pragma once

#include <csignal>
#include <cstddef>

namespace platform::toolhelp {

// The CPUs in this process's affinity mask (taskset, cgroups), at least 1.
std::size_t usableCpus();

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
