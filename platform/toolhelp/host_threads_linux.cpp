#include "toolhelp/host_threads.h"

#include <pthread.h>
#include <sched.h>

#include <cerrno>


namespace platform::toolhelp {

std::size_t usableCpus() {
    // The mask may be wider than cpu_set_t on machines with many CPUs: grow
    // it until the kernel takes it.
    for (std::size_t cpus = 1024; cpus <= 1u << 22; cpus *= 2) {
        cpu_set_t *set = CPU_ALLOC(cpus);
        if (set == nullptr) return 1;
        const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(bytes, set);
        const int got = ::sched_getaffinity(0, bytes, set);
        const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (got == 0) return count > 0 ? static_cast<std::size_t>(count) : 1;
        if (errno != EINVAL) return 1;
    }
    return 1;
}

SignalShield::SignalShield() {
    sigset_t all;
    sigfillset(&all);
    blocked_ = ::pthread_sigmask(SIG_SETMASK, &all, &previous_) == 0;
}

SignalShield::~SignalShield() {
    if (blocked_) ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

}  // namespace platform::toolhelp
