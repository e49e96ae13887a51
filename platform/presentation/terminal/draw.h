// Drawing the window system onto a canvas of character cells: every visible
// top-level window with its frame, caption, menu bar and controls, owned
// windows over their owners, the open popup over them, and the system's
// notice on the screen's last row (above the notice of a terminal too
// small, which no other text hides).  All of it
// comes from the windows and the controls' state; the only things the
// presentation adds are the open menu, how far each list box is scrolled
// sideways (a list box keeps no such position), and how wide each list's
// widest item was drawn, kept until its items change.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "controls/listbox.h"
#include "presentation/terminal/canvas.h"
#include "presentation/terminal/menu_model.h"

namespace platform::terminal {

// The cells a list's widest item takes as drawn, and what they were
// measured from.
struct WidestItem {
    std::uint64_t revision = 0;  // of the list's items
    std::vector<int> tabStops;
    bool useTabStops = false;
    int baseUnitX = 0;
    bool unicode = true;
    int cols = 0;

    bool measuredFrom(const ListBoxState &state, int baseX, bool unicodeCells) const;
};

struct ViewState {
    bool unicode = true;
    std::optional<OpenMenu> menu;
    std::map<HWND, int> sideways;  // columns each list box is scrolled to the right
    std::map<HWND, WidestItem> widest;
};

struct Screen {
    Canvas canvas;
    int neededCols = 0;  // the cells the windows need; more than the canvas when it is too small
    int neededRows = 0;
};

// Draws the whole screen.  Scroll positions that no longer fit are
// corrected in `view`.
Screen drawScreen(int cols, int rows, ViewState &view);

// Columns a list box can show across, and how far it can be scrolled: to
// the end of its extent or of its widest item as drawn.
int listTextColumns(HWND list);
int maxSideways(HWND list, ViewState &view);

}  // namespace platform::terminal
