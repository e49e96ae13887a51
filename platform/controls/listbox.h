// The "LISTBOX" class.  Presentations read the state to draw the list and
// post clicks and keys for the rest.
#pragma once

#include <windows.h>

#include <vector>

#include "controls/listbox_items.h"
#include "gdi/system_font.h"
#include "user/window.h"

namespace platform {

struct ListBoxState final : ControlState {
    static constexpr int maxItems = 32767;  // the count is a signed 16-bit value

    ListBoxItems items;
    int selection = LB_ERR;       // the selected item, or LB_ERR
    int topIndex = 0;             // the first item shown
    std::vector<int> tabStops;    // in dialog units; empty: a stop every 32 units
    int horizontalExtent = 0;     // pixels the user can scroll across
    int itemHeight = systemFontMetrics.height;  // pixels, from the font
    int viewHeight = -1;          // pixels that show rows, as WM_SIZE last said; -1: the window's height
    int requestedHeight = 0;      // the window's height as created; whole rows are fitted into it
    bool integralHeight = true;   // no LBS_NOINTEGRALHEIGHT: the list is as high as its whole rows
    bool sorted = false;          // LBS_SORT
    bool notify = false;          // LBS_NOTIFY
    bool useTabStops = false;     // LBS_USETABSTOPS
};

LRESULT CALLBACK ListBoxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The list box state of `hwnd`, or null when it is not a list box.
const ListBoxState *listBoxState(HWND hwnd);

// The pixel position of the first tab stop after `x`, for a list box whose
// dialog base unit across is `baseUnitX` pixels.  Past the last stop, tabs
// go on at the spacing of the last two.
int nextTabPosition(const ListBoxState &state, int x, int baseUnitX);

// Rows that fit in the part of the list box that shows them.  The
// presentation tells the list that height with WM_SIZE (its client area
// within the border and scroll bars); until then it is the window's height.
//
// Without LBS_NOINTEGRALHEIGHT that part holds whole rows only: the list
// shrinks its window from the height it was created with by what a partial
// last row would take, when it is created, when its font changes and when
// WM_SIZE says how much of it the frame and scroll bars take.
int visibleRows(HWND hwnd);

}  // namespace platform
