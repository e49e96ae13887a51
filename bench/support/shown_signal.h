// Tells the start-up benchmark (bench/startup_bench.cpp) that a program is
// shown: bench_launch names a file descriptor in TARVELIN_SHOWN_FD, and the
// program writes one line to it when its presentation says the first
// picture is out (platform::ShownObserver).  The program as the benchmark
// starts it (startup/shown_program.cpp) and the least programs it is
// measured against are told the same way.
#pragma once

#include "user/shown_observer.h"

namespace bench {

class ShownSignal final : public platform::ShownObserver {
public:
    // Takes the descriptor from the environment, if it names one.
    ShownSignal();
    ~ShownSignal();
    ShownSignal(const ShownSignal &) = delete;
    ShownSignal &operator=(const ShownSignal &) = delete;

    // Whether someone waits for the line.
    bool wanted() const { return fd_ >= 0; }
    // Writes "shown\n" and closes the descriptor; later calls do nothing.
    void shown() override;

private:
    int fd_ = -1;
};

}  // namespace bench
