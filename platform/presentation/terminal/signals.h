// The signals a terminal program must answer.  A resized window, a request
// to end (the terminal hung up, or someone asked politely), a request to
// stop and the continuation after a stop: their handlers only write the
// signal's number into a pipe, which the input loop reads before each key,
// so none of the program runs inside a handler.
//
// Every other signal that would end the process (and a second request to
// end while the first is being answered) puts the terminal back from what
// was kept ready for it, then ends the process as the signal would have:
// the exit status still names the signal.  Signals that were ignored or
// handled by someone else when the pipe was made are left as they were.
// An exception that nothing catches (std::terminate, on any thread) puts
// the terminal back the same way, then runs the terminate handler that was
// there before, which may say why on the shell's own screen; so does an
// exit while the terminal is still the program's (ncurses ends the process
// when it runs out of memory), which then writes the line it was given.
#pragma once

#include <termios.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace platform::terminal {

class SignalPipe {
public:
    enum class Event { Resized, Stop, Suspend, Continued };

    SignalPipe();   // installs the handlers
    ~SignalPipe();  // and puts the earlier ones back
    SignalPipe(const SignalPipe &) = delete;
    SignalPipe &operator=(const SignalPipe &) = delete;

    bool ok() const { return readEnd_ >= 0; }
    int fd() const { return readEnd_; }
    // The next signal that arrived, if any; does not block.
    std::optional<Event> take();

    // What gives the terminal back when a signal ends the process at once:
    // the terminal modes from before the program, and the bytes that turn
    // off what it turned on; and the line to write after it when the
    // process exits with the terminal still the program's.  Kept until
    // disarmed.
    void armRestore(const termios &modes, std::string_view bytes, std::string_view exitLine);
    void disarmRestore();

    // Stops the process as SIGTSTP does by default, and returns once it is
    // continued, or at once where nothing could continue it (a process
    // group without a shell, which the system does not stop).
    void stopAsAsked();

private:
    struct Installed {
        int number;
        struct sigaction previous;
    };

    int readEnd_ = -1;
    int writeEnd_ = -1;
    std::vector<Installed> installed_;
    std::unique_ptr<char[]> alternateStack_;  // where a handler runs after the stack overflowed
};

}  // namespace platform::terminal
