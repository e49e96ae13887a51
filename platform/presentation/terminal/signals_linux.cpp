#include "presentation/terminal/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace platform::terminal {

namespace {

constexpr int endRequests[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
constexpr int answered[] = {SIGWINCH, SIGTSTP, SIGCONT};
// Linux's other signals whose default action ends the process (the
// real-time ones are added at run time).  SIGKILL and SIGSTOP cannot be caught.
constexpr int deadly[] = {SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM,
                          SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR, SIGSYS};
// Faults the kernel raises at an instruction: returning from the handler
// runs it again, and the fault then takes its default action.
constexpr int faults[] = {SIGILL, SIGTRAP, SIGBUS, SIGFPE, SIGSEGV, SIGSYS};

constexpr std::size_t alternateStackSize = 64 * 1024;

template <std::size_t N>
bool among(const int (&set)[N], int number) {
    return std::find(std::begin(set), std::end(set), number) != std::end(set);
}

// A signal handler can reach nothing but globals: the pipe, whether an end
// was already asked for, and what puts the terminal back.
struct HandlerState {
    std::atomic<int> pipe{-1};
    std::atomic<bool> endRequested{false};
    std::atomic<bool> restoreArmed{false};
    termios modes{};
    char bytes[512] = {};
    std::size_t length = 0;
    char exitLine[256] = {};
    std::size_t exitLineLength = 0;
    std::terminate_handler previousTerminate = nullptr;
};
HandlerState handlerState;

void writeAll(int fd, const char *at, std::size_t left) {
    while (left > 0) {
        const ssize_t written = ::write(fd, at, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        at += written;
        left -= static_cast<std::size_t>(written);
    }
}

// Once: whatever ends the process after this finds the terminal given
// back.  Whether it was given back now.
bool restoreTerminal() {
    if (!handlerState.restoreArmed.exchange(false)) return false;
    writeAll(STDOUT_FILENO, handlerState.bytes, handlerState.length);
    // TCSANOW: a terminal that stopped reading must not keep the process from ending.
    ::tcsetattr(STDOUT_FILENO, TCSANOW, &handlerState.modes);
    return true;
}

extern "C" void onDeadlySignal(int number, siginfo_t *info, void *) {
    restoreTerminal();
    struct sigaction byDefault = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(number, &byDefault, nullptr);
    if (info != nullptr && info->si_code > 0 && among(faults, number)) return;
    // Blocked while this handler runs: it takes its default action as the handler returns.
    ::raise(number);
}

extern "C" void onSignal(int number, siginfo_t *info, void *context) {
    const int saved = errno;
    if (among(endRequests, number) && handlerState.endRequested.exchange(true)) {
        // A second request while the first is being answered ends the process now.
        onDeadlySignal(number, info, context);
    } else {
        const int fd = handlerState.pipe.load();
        const unsigned char byte = static_cast<unsigned char>(number);
        // A full pipe already holds wake-ups enough; losing this byte loses nothing.
        if (fd >= 0 && ::write(fd, &byte, 1) < 0) {
        }
    }
    errno = saved;
}

// An exception nothing catches, on whatever thread: the terminal goes back
// before the handler that was there says why the program ends.
// exit() while the terminal is the program's: a library gave up (ncurses
// does when it runs out of memory), after writing its words to a screen
// the terminal is about to leave.
extern "C" void onExit() {
    if (restoreTerminal()) writeAll(STDERR_FILENO, handlerState.exitLine, handlerState.exitLineLength);
}

[[noreturn]] void onTerminate() {
    restoreTerminal();
    if (handlerState.previousTerminate != nullptr) handlerState.previousTerminate();
    std::abort();
}

}  // namespace

SignalPipe::SignalPipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
    readEnd_ = ends[0];
    writeEnd_ = ends[1];
    handlerState.pipe.store(writeEnd_);
    handlerState.endRequested.store(false);

    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
        alternateStack_ = std::make_unique<char[]>(alternateStackSize);
        stack_t ours{};
        ours.ss_sp = alternateStack_.get();
        ours.ss_size = alternateStackSize;
        if (::sigaltstack(&ours, nullptr) != 0) alternateStack_.reset();
    }

    std::vector<int> numbers(std::begin(endRequests), std::end(endRequests));
    numbers.insert(numbers.end(), std::begin(answered), std::end(answered));
    numbers.insert(numbers.end(), std::begin(deadly), std::end(deadly));
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) numbers.push_back(number);
    for (int number : numbers) {
        Installed entry{number, {}};
        // Left alone: what was ignored (nohup, a background job) or is someone else's.
        if (::sigaction(number, nullptr, &entry.previous) != 0 || (entry.previous.sa_flags & SA_SIGINFO) != 0 ||
            entry.previous.sa_handler != SIG_DFL)
            continue;
        struct sigaction action = {};
        action.sa_sigaction = among(endRequests, number) || among(answered, number) ? onSignal : onDeadlySignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
        if (::sigaction(number, &action, nullptr) == 0) installed_.push_back(entry);
    }
    handlerState.previousTerminate = std::set_terminate(onTerminate);
    static const bool exitWatched = std::atexit(onExit) == 0;
    (void)exitWatched;
}

SignalPipe::~SignalPipe() {
    if (readEnd_ < 0) return;
    std::set_terminate(handlerState.previousTerminate);
    for (const Installed &entry : installed_) ::sigaction(entry.number, &entry.previous, nullptr);
    disarmRestore();
    handlerState.pipe.store(-1);
    if (alternateStack_) {
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == alternateStack_.get()) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            ::sigaltstack(&off, nullptr);
        }
    }
    ::close(readEnd_);
    ::close(writeEnd_);
}

std::optional<SignalPipe::Event> SignalPipe::take() {
    unsigned char byte = 0;
    if (readEnd_ < 0 || ::read(readEnd_, &byte, 1) != 1) return std::nullopt;
    switch (byte) {
    case SIGWINCH: return Event::Resized;
    case SIGTSTP: return Event::Suspend;
    case SIGCONT: return Event::Continued;
    default: return Event::Stop;
    }
}

void SignalPipe::armRestore(const termios &modes, std::string_view bytes, std::string_view exitLine) {
    handlerState.restoreArmed.store(false);
    handlerState.modes = modes;
    handlerState.length = std::min(bytes.size(), sizeof handlerState.bytes);
    std::memcpy(handlerState.bytes, bytes.data(), handlerState.length);
    handlerState.exitLineLength = std::min(exitLine.size(), sizeof handlerState.exitLine);
    std::memcpy(handlerState.exitLine, exitLine.data(), handlerState.exitLineLength);
    handlerState.restoreArmed.store(true);
}

void SignalPipe::disarmRestore() { handlerState.restoreArmed.store(false); }

void SignalPipe::stopAsAsked() {
    struct sigaction byDefault = {}, ours = {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(SIGTSTP, &byDefault, &ours);
    ::raise(SIGTSTP);
    ::sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace platform::terminal
