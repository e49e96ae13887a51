// The windows in a character terminal.  Every font is the system font, one
// character to a cell of 8 by 16 pixels, so layouts come out as the
// templates give them.  Changes only mark the screen stale; it is drawn
// again, once, when the program next waits for input (and every 100 ms
// while a backlog of keys is worked off).  Keys and the mouse become the
// platform's posted input and the controls' messages (terminal_input.h);
// the open menu is the only state kept here, the controls keep theirs.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "presentation/terminal/draw.h"
#include "presentation/terminal/terminal_input.h"
#include "presentation/terminal/terminal_screen.h"
#include "user/presentation.h"

namespace platform::terminal {

class TerminalPresentation : public Presentation, private TerminalInput::Terminal {
public:
    explicit TerminalPresentation(std::unique_ptr<TerminalScreen> screen);

    FontMetrics metrics(const FontSpec &font) override;
    int textWidth(const FontSpec &font, std::string_view text) override;
    void windowChanged(HWND window, WindowChange change) override;
    // Drawn from the window system's notice, on the screen's last free row.
    void showNotice(std::string_view text) override;
    bool waitForInput() override;
    // Told once the first full screen is written.
    void tellWhenShown(ShownObserver *observer) override { shownObserver_ = observer; }

private:
    void render();
    std::optional<KeyPress> nextKey();
    void answer(SignalPipe::Event event);

    // What the input asks of the terminal.
    void beep() override;
    void resized() override;
    void redraw(bool everyCell) override;

    std::unique_ptr<TerminalScreen> screen_;
    ViewState view_;
    TerminalInput input_{view_, *this};
    KeyReader keys_;
    std::optional<Canvas> shown_;  // what the user sees: where the mouse's clicks go
    std::chrono::steady_clock::time_point shownAt_;
    bool stale_ = true;
    bool repaintAll_ = false;
    bool ended_ = false;
    ShownObserver *shownObserver_ = nullptr;  // until the first full screen is written
};

}  // namespace platform::terminal
