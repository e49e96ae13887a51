// Drawing the window system onto a canvas of character cells: every visible
// top-level window with its frame, caption, menu bar and controls, owned
// windows over their owners, the open popup over them, and the system's
// notice on the screen's last row (above the notice of a terminal too
// small, which no other text hides).  All of it comes from the windows and
// what their controls report (a list's rows, where it is scrolled to, down
// and across); the only thing the presentation adds is the open menu.
#pragma once

#include <windows.h>

#include <optional>

#include "user/presentation.h"
#include "presentation/terminal/canvas.h"
#include "presentation/terminal/menu_model.h"

namespace platform::terminal {

struct ViewState {
    bool unicode = true;
    std::optional<OpenMenu> menu;
};

struct Screen {
    Canvas canvas;
    int neededCols = 0;  // the cells the windows need; more than the canvas when it is too small
    int neededRows = 0;
};

// Draws the whole screen.  A menu whose window went away is closed in `view`.
Screen drawScreen(int cols, int rows, ViewState &view);

// Columns a list box shows its items across, inside its frame and scroll bar.
int listTextColumns(HWND list);

// After `change` to `window`: tells it, if it is a list box, with WM_SIZE
// the part of it that shows rows as drawn here (the rows between its frame
// lines, the columns inside them), so that it pages, scrolls into view and
// scrolls across by what the user sees; nothing when it has that already.
void reportListView(HWND window, WindowChange change);

}  // namespace platform::terminal
