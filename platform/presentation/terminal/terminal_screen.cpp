#include "presentation/terminal/terminal_screen.h"

#include <fcntl.h>
#include <langinfo.h>
#include <malloc.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

namespace platform::terminal {

namespace {

// How long an ESC waits for the rest of a sequence before it counts as the
// Escape key (or, followed by a key, as Alt with it).
constexpr int escapeDelayMs = 100;

constexpr mmask_t mouseEvents = BUTTON1_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED;

bool localeIsUtf8() {
    const char *codeset = ::nl_langinfo(CODESET);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// A terminfo string as the terminal takes it: padding ("$<5>") is for tputs, not the terminal.
std::string capability(const char *name) {
    const char *value = ::tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char *>(-1)) return {};
    std::string bytes;
    for (const char *c = value; *c != '\0'; ++c) {
        if (c[0] == '$' && c[1] == '<') {
            if (const char *end = std::strchr(c, '>')) {
                c = end;
                continue;
            }
        }
        bytes += *c;
    }
    return bytes;
}

// A size in cells, from the terminal or the environment; 0 where unknown.
struct Size {
    long cols = 0, rows = 0;

    bool known() const { return cols > 0 && rows > 0; }
    bool operator==(const Size &) const = default;
};

// What an unknown size, or one there is no memory for, starts as.
constexpr Size fallbackSize{80, 24};

// Room for ncurses' setup, and then some.
constexpr std::size_t setUpRoom = 4 << 20;

Size terminalSize() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
    return {size.ws_col, size.ws_row};
}

long variable(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr ? std::strtol(value, nullptr, 10) : 0;
}

// COLUMNS and LINES, where set, say the size to start at before the
// terminal does, as they would to ncurses itself.
Size startingSize() {
    const Size reported = terminalSize();
    const long cols = variable("COLUMNS"), rows = variable("LINES");
    return {cols > 0 ? cols : reported.cols, rows > 0 ? rows : reported.rows};
}

Size cut(Size size) {
    return {std::min<long>(size.cols, TerminalScreen::maxCols), std::min<long>(size.rows, TerminalScreen::maxRows)};
}

Size ncursesSize() { return {COLS, LINES}; }

// Whether the process could take `bytes` more memory now (its address
// space limit and the system's commit allow it).
bool roomFor(std::size_t bytes) {
    void *trial = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (trial == MAP_FAILED) return false;
    ::munmap(trial, bytes);
    return true;
}

// Whether there is memory to show `size`: ncurses, when an allocation for
// a screen fails, frees lines its windows still hold and goes on with
// them.  A screen takes its three windows' cells (a resize allocates each
// line anew before the old one goes) and a canvas of that size beside the
// one shown; as much again to spare is left for the allocator and the rest
// of the program.
bool roomToShow(Size size) {
    const auto cells = static_cast<std::size_t>(size.rows) * static_cast<std::size_t>(size.cols + 1);
    return roomFor(2 * cells * (3 * sizeof(cchar_t) + sizeof(Cell)));
}

// ncurses reads the terminal's size itself as it starts, and again as it
// takes the terminal back after endwin (at the next doupdate), and would
// hold it whole: past 32,767 cells its shorts overflow, and below that it
// keeps memory for every cell.  LINES and COLUMNS, where set, come before
// the terminal; while ncurses may read, they say the size it is to hold,
// and then they are as they were.
class SizeForNcurses {
public:
    explicit SizeForNcurses(Size size) : cols_(given("COLUMNS")), rows_(given("LINES")) {
        ::setenv("COLUMNS", std::to_string(size.cols).c_str(), 1);
        ::setenv("LINES", std::to_string(size.rows).c_str(), 1);
    }
    ~SizeForNcurses() {
        putBack("COLUMNS", cols_);
        putBack("LINES", rows_);
    }
    SizeForNcurses(const SizeForNcurses &) = delete;
    SizeForNcurses &operator=(const SizeForNcurses &) = delete;

private:
    static std::optional<std::string> given(const char *name) {
        const char *value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    }
    static void putBack(const char *name, const std::optional<std::string> &value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

    std::optional<std::string> cols_, rows_;
};

// The way every later size reaches ncurses: cut to what it may hold.  A
// size unknown (a pseudo-terminal nobody sized says 0 by 0) leaves the
// last, and so does one there is no memory for.
void resizeTo(Size size) {
    if (!size.known()) return;
    size = cut(size);
    if (size == ncursesSize() || !roomToShow(size)) return;
    ::resize_term(static_cast<int>(size.rows), static_cast<int>(size.cols));
    // The lines of the old size are free now, among others still held:
    // their pages go back to the system rather than stay resident.
    ::malloc_trim(0);
}

}  // namespace

Result<std::unique_ptr<TerminalScreen>> TerminalScreen::open(std::string_view program) {
    std::unique_ptr<TerminalScreen> terminal(new TerminalScreen());
    // The handlers go in first, so ncurses leaves SIGWINCH, SIGTSTP and the requests to end to us.
    terminal->signals_ = std::make_unique<SignalPipe>();
    if (!terminal->signals_->ok()) return Failure{"cannot make a pipe for signals"};
    termios before{};
    const bool modesKnown = ::tcgetattr(STDOUT_FILENO, &before) == 0;
    std::setlocale(LC_CTYPE, "");
    terminal->unicode_ = localeIsUtf8();
    ::set_escdelay(escapeDelayMs);
    // ncurses reads the rest of a mouse report a byte at a time until a
    // byte ends it: on a description that blocks, a report cut short
    // ("\e[<1;2") would hold the program there, deaf to signals and keys.
    // It reads from a description of the terminal of its own that never
    // blocks; the one the shell shares stays as it is.
    if (const int input = ::open("/proc/self/fd/0", O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); input >= 0) {
        terminal->input_.reset(::fdopen(input, "r"));
        if (!terminal->input_) ::close(input);
    }
    // ncurses ends the process (exit) when its setup cannot get memory,
    // the terminal left in its modes: it starts only with room to spare.
    if (!roomFor(setUpRoom)) return Failure{"there is no memory for it"};
    Size size = cut(startingSize());
    if (!size.known() || !roomToShow(size)) size = fallbackSize;
    {
        const SizeForNcurses told(size);
        terminal->screen_ = ::newterm(nullptr, stdout, terminal->input_ ? terminal->input_.get() : stdin);
    }
    if (terminal->screen_ == nullptr) return Failure{"ncurses cannot set the terminal up"};
    terminal->setModes();
    terminal->setUpColours();
    if (modesKnown)
        terminal->signals_->armRestore(before, terminal->restoreBytes(),
                                       std::string(program) + ": the terminal library ended the program.\n");
    return Result<std::unique_ptr<TerminalScreen>>(std::move(terminal));
}

TerminalScreen::~TerminalScreen() {
    if (screen_ != nullptr) {
        ::curs_set(1);
        ::endwin();
        signals_->disarmRestore();
        ::delscreen(screen_);
    }
}

int TerminalScreen::inputFd() const { return input_ ? ::fileno(input_.get()) : STDIN_FILENO; }

void TerminalScreen::setModes() {
    ::raw();  // also Ctrl+Q, Ctrl+S and Ctrl+C come as keys
    ::noecho();
    ::nonl();
    ::keypad(stdscr, TRUE);
    ::nodelay(stdscr, TRUE);
    ::curs_set(0);
    ::mousemask(mouseEvents, nullptr);
    ::mouseinterval(0);  // presses as they come, not merged into clicks after a delay
}

// What endwin would send, ready for a signal handler: the mouse, the
// keypad, attributes and the cursor back, then off the alternate screen.
std::string TerminalScreen::restoreBytes() const {
    std::string bytes = "\x18";  // CAN: ends a sequence the signal cut short
    if (::has_mouse()) {
        const std::string xm = capability("XM");
        bytes += xm.empty() ? std::string("\033[?1000l") : std::string(::tiparm(xm.c_str(), 0));
    }
    for (const char *name : {"rmkx", "sgr0", "op", "cnorm", "rmcup"}) bytes += capability(name);
    return bytes;
}

int TerminalScreen::cols() const { return std::min(COLS, maxCols); }
int TerminalScreen::rows() const { return std::min(LINES, maxRows); }

TerminalScreen::Wake TerminalScreen::wait() {
    pollfd fds[2] = {{inputFd(), POLLIN, 0}, {signals_->fd(), POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return Wake::Gone;
        }
        if (fds[1].revents & POLLIN) return Wake::Signal;
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return Wake::Gone;
        if (fds[0].revents & POLLIN) return Wake::Input;
    }
}

bool TerminalScreen::inputGone() {
    pollfd input{inputFd(), POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0) return false;  // nothing waits: ncurses took what came
    if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
    int waiting = 0;
    if (::ioctl(inputFd(), FIONREAD, &waiting) == 0 && waiting > 0) return false;
    // Readable, with nothing to read: the read says why.
    unsigned char byte = 0;
    const ssize_t got = ::read(inputFd(), &byte, 1);
    if (got == 1) {
        ::ungetch(byte);  // it came after all
        return false;
    }
    return got == 0 || (errno != EINTR && errno != EAGAIN);
}

// Characters are decoded here from the bytes, not by get_wch: that holds a
// byte which starts no character together with the bytes after it, as far
// as a character's length, and then drops them all, so a key typed right
// after a stray byte went with it.
std::optional<RawKey> TerminalScreen::read() {
    for (;;) {
        if (const std::optional<wchar_t> c = takeCharacter(undecoded_)) return RawKey{false, static_cast<wint_t>(*c)};
        const int got = ::wgetch(stdscr);
        if (got == ERR) return std::nullopt;
        if (got >= KEY_MIN) {
            undecoded_.clear();  // the start of a character that never came whole
            return RawKey{true, static_cast<wint_t>(got)};
        }
        undecoded_ += static_cast<char>(got);
    }
}

std::optional<MouseEvent> TerminalScreen::mouse() {
    MEVENT event{};
    if (::getmouse(&event) != OK) return std::nullopt;
    MouseEvent mouse{event.x, event.y, MouseEvent::Button::None};
    if (event.bstate & BUTTON1_PRESSED)
        mouse.button = MouseEvent::Button::Left;
    else if (event.bstate & BUTTON4_PRESSED)
        mouse.button = MouseEvent::Button::WheelUp;
    else if (event.bstate & BUTTON5_PRESSED)
        mouse.button = MouseEvent::Button::WheelDown;
    return mouse;
}

void TerminalScreen::resize() { resizeTo(terminalSize()); }

void TerminalScreen::suspend() {
    ::endwin();
    signals_->stopAsAsked();
    resume();
}

void TerminalScreen::resume() {
    // From a screen ncurses knows to be given back, its own way back: the
    // program's terminal modes, the alternate screen, the mouse.
    if (!::isendwin()) ::endwin();
    resize();  // the terminal may have been resized meanwhile
    update();
    setModes();  // the keypad, which that way back leaves off
}

// After endwin, the size ncurses reads first is the one it holds.
void TerminalScreen::update() {
    if (!::isendwin()) {
        ::doupdate();
        return;
    }
    const SizeForNcurses told(ncursesSize());
    ::doupdate();
}

void TerminalScreen::beep() { ::beep(); }

}  // namespace platform::terminal
