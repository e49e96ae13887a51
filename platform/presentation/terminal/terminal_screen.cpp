#include "presentation/terminal/terminal_screen.h"

#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <utility>
#include <ncursesw/curses.h>

namespace platform::terminal {

namespace {

// How long an ESC waits for the rest of a sequence before it counts as the
// Escape key (or, followed by a key, as Alt with it).
constexpr int escapeDelayMs = 100;

bool localeIsUtf8() {
    const char *codeset = ::nl_langinfo(CODESET);
    return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

Result<std::unique_ptr<TerminalScreen>> TerminalScreen::open() {
    std::unique_ptr<TerminalScreen> terminal(new TerminalScreen());
    // The handlers go in first, so ncurses leaves SIGWINCH to us.
    terminal->signals_ = std::make_unique<SignalPipe>();
    if (!terminal->signals_->ok()) return Failure{"cannot make a pipe for signals"};
    std::setlocale(LC_CTYPE, "");
    terminal->unicode_ = localeIsUtf8();
    ::set_escdelay(escapeDelayMs);
    terminal->screen_ = ::newterm(nullptr, stdout, stdin);
    if (terminal->screen_ == nullptr) return Failure{"the terminal type is not known"};
    ::raw();  // also Ctrl+Q, Ctrl+S and Ctrl+C come as keys
    ::noecho();
    ::nonl();
    ::keypad(stdscr, TRUE);
    ::nodelay(stdscr, TRUE);
    ::curs_set(0);
    ::mousemask(BUTTON1_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
    ::mouseinterval(0);  // presses as they come, not merged into clicks after a delay
    terminal->setUpColours();
    return Result<std::unique_ptr<TerminalScreen>>(std::move(terminal));
}

TerminalScreen::~TerminalScreen() {
    if (screen_ != nullptr) {
        ::curs_set(1);
        ::endwin();
        ::delscreen(screen_);
    }
}

int TerminalScreen::cols() const { return COLS; }
int TerminalScreen::rows() const { return LINES; }

TerminalScreen::Wake TerminalScreen::wait() {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signals_->fd(), POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return Wake::Gone;
        }
        if (fds[1].revents & POLLIN) {
            if (const auto event = signals_->take())
                return *event == SignalPipe::Event::Stop ? Wake::Stop : Wake::Resized;
        }
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) return Wake::Gone;
        if (fds[0].revents & POLLIN) return Wake::Input;
    }
}

std::optional<RawKey> TerminalScreen::read() {
    wint_t value = 0;
    const int kind = ::wget_wch(stdscr, &value);
    if (kind == ERR) return std::nullopt;
    return RawKey{kind == KEY_CODE_YES, value};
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

void TerminalScreen::resize() {
    winsize size{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        ::resize_term(size.ws_row, size.ws_col);
}

void TerminalScreen::beep() { ::beep(); }

}  // namespace platform::terminal
