// What the user's keys and clicks do, once the terminal's bytes are decoded
// (keys.h, TerminalScreen::mouse).  Most become the platform's posted input
// (user/input.h) and a list's scroll messages, where the dialog keyboard
// interface and the controls take them; only the menus happen here.
#pragma once

#include <windows.h>

#include "presentation/terminal/draw.h"
#include "presentation/terminal/keys.h"
#include "presentation/terminal/terminal_screen.h"

namespace platform::terminal {

class TerminalInput {
public:
    // What the input asks of the terminal it came from.
    class Terminal {
    public:
        virtual void beep() = 0;
        // The terminal's size changed.
        virtual void resized() = 0;
        // The screen is to be drawn again; `everyCell`: sent whole, not only what changed.
        virtual void redraw(bool everyCell) = 0;

    protected:
        ~Terminal() = default;
    };

    // `view`'s open menu is the one the keys and clicks work.
    TerminalInput(ViewState &view, Terminal &terminal) : view_(view), terminal_(terminal) {}

    void onKey(const KeyPress &press);
    // A mouse event on `shown`, the screen the user sees; none when nothing is shown yet.
    void onMouse(const MouseEvent &mouse, const Canvas *shown);

private:
    void onMenuKey(const KeyPress &press);
    void onMenuClick(const Hit &hit);
    void choose(int entry);
    void open(HWND window, int barItem);
    void closeActive();
    void scroll(HWND list, Hit::Kind how, int times = 1);

    ViewState &view_;
    Terminal &terminal_;
};

}  // namespace platform::terminal
