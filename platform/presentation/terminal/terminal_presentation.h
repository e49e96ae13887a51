// The windows in a character terminal.  Every font is the system font, one
// character to a cell of 8 by 16 pixels, so layouts come out as the
// templates give them.  Changes only mark the screen stale; it is drawn
// again, once, when the program next waits for input (and every 100 ms
// while a backlog of keys is worked off).  Keys and the mouse
// become the platform's posted input; the menus, how far a list is
// scrolled sideways and how wide its widest item is drawn are the only
// state kept here.
#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "presentation/presentation.h"
#include "presentation/terminal/draw.h"
#include "presentation/terminal/terminal_screen.h"

namespace platform::terminal {

class TerminalPresentation : public Presentation {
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
    void tellRows(HWND window);
    std::optional<KeyPress> nextKey();
    void answer(SignalPipe::Event event);

    // terminal_input.cpp
    void onKey(const KeyPress &press);
    void onMenuKey(const KeyPress &press);
    void onMouse(const MouseEvent &mouse);
    void onMenuClick(const Hit &hit);
    void choose(int entry);
    void open(HWND window, int barItem);
    void closeActive();
    void scroll(HWND list, Hit::Kind how, int times = 1);

    std::unique_ptr<TerminalScreen> screen_;
    ViewState view_;
    std::optional<RawKey> pending_;  // read with an ESC, but a key of its own
    std::optional<Canvas> shown_;  // what the user sees: where the mouse's clicks go
    std::chrono::steady_clock::time_point shownAt_;
    bool stale_ = true;
    bool repaintAll_ = false;
    bool ended_ = false;
    ShownObserver *shownObserver_ = nullptr;  // until the first full screen is written
};

}  // namespace platform::terminal
