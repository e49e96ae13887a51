// Tells whoever started the program that it is shown: the start-up
// benchmark (bench/startup_bench.cpp) names a file descriptor in
// TARVELIN_SHOWN_FD, and the presentation writes one line to it once its
// first picture after the program's first wait for input is out.  Unset,
// it costs one getenv() when the presentation is made.
#pragma once

namespace platform {

class ShownSignal {
public:
    // Takes the descriptor from the environment, if it names one.
    ShownSignal();
    ~ShownSignal();
    ShownSignal(const ShownSignal &) = delete;
    ShownSignal &operator=(const ShownSignal &) = delete;

    // Whether someone waits for the line.
    bool wanted() const { return fd_ >= 0; }
    // Writes "shown\n" and closes the descriptor; later calls do nothing.
    void send();

private:
    int fd_ = -1;
};

}  // namespace platform
