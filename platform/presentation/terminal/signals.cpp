#include "presentation/terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace platform::terminal {

namespace {

constexpr int handled[] = {SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// A signal handler can reach nothing but globals; this is the one it needs.
std::atomic<int> pipeForHandler{-1};

extern "C" void onSignal(int number) {
    const int saved = errno;
    const int fd = pipeForHandler.load();
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a wake-up; losing this byte loses nothing.
    if (fd >= 0 && ::write(fd, &byte, 1) < 0) {
    }
    errno = saved;
}

}  // namespace

SignalPipe::SignalPipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    pipeForHandler.store(writeEnd_);
    for (std::size_t i = 0; i < std::size(handled); ++i) {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        // A second request to end, while the first is still being answered, ends at once.
        action.sa_flags = handled[i] == SIGWINCH ? SA_RESTART : SA_RESTART | SA_RESETHAND;
        ::sigaction(handled[i], &action, &previous_[i]);
    }
}

SignalPipe::~SignalPipe() {
    if (readEnd_ < 0) return;
    for (std::size_t i = 0; i < std::size(handled); ++i) ::sigaction(handled[i], &previous_[i], nullptr);
    pipeForHandler.store(-1);
    ::close(readEnd_);
    ::close(writeEnd_);
}

std::optional<SignalPipe::Event> SignalPipe::take() {
    unsigned char byte = 0;
    if (readEnd_ < 0 || ::read(readEnd_, &byte, 1) != 1) return std::nullopt;
    return byte == SIGWINCH ? Event::Resized : Event::Stop;
}

}  // namespace platform::terminal
