// The terminal itself, through ncurses: opened on the standard streams in
// raw mode with the keypad and the mouse, closed (the terminal given back as
// it was) when the object goes, whatever way the program ends; a signal
// that ends the process gives it back too (signals.h).
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "presentation/terminal/canvas.h"
#include "presentation/terminal/keys.h"
#include "presentation/terminal/signals.h"
#include "support/result.h"

struct screen;

namespace platform::terminal {

struct MouseEvent {
    int col = 0, row = 0;
    enum class Button { None, Left, WheelUp, WheelDown } button = Button::None;
};

class TerminalScreen {
public:
    // The most cells handed to ncurses, which keeps sizes in a short and
    // memory for every cell, wherever it learns a size: at the start, on a
    // resize, and as it takes the terminal back after a stop.  A larger
    // terminal shows what lies beyond blank.
    static constexpr int maxCols = 1000;
    static constexpr int maxRows = 1000;

    // `program` starts the line written when the process exits with the
    // terminal still in its modes.
    static Result<std::unique_ptr<TerminalScreen>> open(std::string_view program);
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen &) = delete;
    TerminalScreen &operator=(const TerminalScreen &) = delete;

    bool unicode() const { return unicode_; }
    int cols() const;
    int rows() const;

    enum class Wake { Input, Signal, Gone };
    // Blocks until there is input, a signal came, or the terminal went away.
    Wake wait();
    // The next signal that came, without waiting.
    std::optional<SignalPipe::Event> takeSignal() { return signals_->take(); }
    // After input was announced and no key came of it: whether a read says
    // the terminal has gone (end of file, an error, a hang-up).  Bytes that
    // decode to no key are input all the same.
    bool inputGone();

    // The next key that has arrived, without waiting (beyond what ncurses
    // waits to tell ESC from the start of a sequence).
    std::optional<RawKey> read();
    // The event behind a KEY_MOUSE.
    std::optional<MouseEvent> mouse();

    // Follows the terminal's new size, up to maxCols by maxRows, when there
    // is memory to show it; otherwise the screen keeps the size it has.
    void resize();
    void show(const Canvas &canvas, bool repaintAll);
    void beep();

    // SIGTSTP: gives the terminal back and stops; on return the program's
    // modes are back.
    void suspend();
    // After a stop, by whatever means: the program's modes again (a shell
    // may have changed them, or a stop that could not happen left them off).
    void resume();

private:
    TerminalScreen() = default;
    void setModes();
    void setUpColours();
    void update();  // doupdate, at the size ncurses holds
    std::string restoreBytes() const;
    int inputFd() const;

    std::unique_ptr<SignalPipe> signals_;
    struct CloseFile {
        void operator()(std::FILE *file) const { std::fclose(file); }
    };

    ::screen *screen_ = nullptr;
    std::unique_ptr<std::FILE, CloseFile> input_;  // the terminal, opened again not to block
    std::string undecoded_;  // bytes read of a character not yet whole
    bool unicode_ = false;
    bool colours_ = false;
    bool colourPictures_ = false;
};

}  // namespace platform::terminal
