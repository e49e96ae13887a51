// The signals a terminal program must answer: a resized window, and a
// request to end (the terminal hung up, or someone asked politely).  The
// handlers only write the signal's number into a pipe, which the input wait
// watches, so nothing runs inside a handler.
#pragma once

#include <csignal>
#include <optional>

namespace platform::terminal {

class SignalPipe {
public:
    enum class Event { Resized, Stop };

    SignalPipe();  // installs the handlers
    ~SignalPipe(); // and puts the earlier ones back
    SignalPipe(const SignalPipe &) = delete;
    SignalPipe &operator=(const SignalPipe &) = delete;

    bool ok() const { return readEnd_ >= 0; }
    int fd() const { return readEnd_; }
    // The next signal that arrived, if any; does not block.
    std::optional<Event> take();

private:
    int readEnd_ = -1;
    int writeEnd_ = -1;
    struct sigaction previous_[5] = {};
};

}  // namespace platform::terminal
