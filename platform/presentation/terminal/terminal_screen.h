// The terminal itself, through ncurses: opened on the standard streams in
// raw mode with the keypad and the mouse, closed (the terminal given back as
// it was) when the object goes, whatever way the program ends.
#pragma once

#include <memory>
#include <optional>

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
    static Result<std::unique_ptr<TerminalScreen>> open();
    ~TerminalScreen();
    TerminalScreen(const TerminalScreen &) = delete;
    TerminalScreen &operator=(const TerminalScreen &) = delete;

    bool unicode() const { return unicode_; }
    int cols() const;
    int rows() const;

    enum class Wake { Input, Resized, Stop, Gone };
    // Blocks until there is input, the terminal was resized, the program
    // was asked to end, or the terminal went away.
    Wake wait();

    // The next key that has arrived, without waiting (beyond what ncurses
    // waits to tell ESC from the start of a sequence).
    std::optional<RawKey> read();
    // The event behind a KEY_MOUSE.
    std::optional<MouseEvent> mouse();

    // Follows the terminal's new size.
    void resize();
    void show(const Canvas &canvas, bool repaintAll);
    void beep();

private:
    TerminalScreen() = default;
    void setUpColours();

    std::unique_ptr<SignalPipe> signals_;
    ::screen *screen_ = nullptr;
    bool unicode_ = false;
    bool colours_ = false;
    bool colourPictures_ = false;
};

}  // namespace platform::terminal
