// The "LISTBOX" class: a single-selection list of texts with one 32-bit
// datum each.  Everything a list does is done here: it keeps its items,
// selection, caret, anchor, top index, horizontal offset and extent; it
// pages, scrolls its caret into view, scrolls across, and knows where each
// item lies and which item a point falls on.  Programs ask it with the
// messages a Win16 list box answers; a presentation reads what to show from
// a ListBoxView and turns the user's keys, clicks, wheel and scroll bars
// into WM_KEYDOWN, WM_LBUTTONDOWN, WM_VSCROLL and WM_HSCROLL.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "user/window.h"

namespace platform {

// The count is a signed 16-bit value.
inline constexpr int listBoxMaxItems = 32767;

struct ListBoxState;

LRESULT CALLBACK ListBoxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A list box as it is to be shown: read only, valid while the list exists
// and until it next changes.  Pixels are in the part of the list that shows
// rows (inside its frame and scroll bars), whose size the presentation
// reports with WM_SIZE; until it does, the window's size.
class ListBoxView {
public:
    // The view of `hwnd`, or none when it is not a list box.
    static std::optional<ListBoxView> of(HWND hwnd);

    HWND handle() const { return hwnd_; }

    int count() const;
    bool contains(int index) const { return index >= 0 && index < count(); }
    // The item's text, valid until the list next changes; empty when it is no item.
    std::string_view text(int index) const;
    // Changes with every item added or removed, so that what a presentation
    // measured of the items may be kept until it does.
    std::uint64_t revision() const;

    int selection() const;  // LB_ERR when none
    // The item the keys move from and the focus frame marks: the caret, or
    // the top item while there is none (0 in an empty list).
    int caret() const;
    bool focused() const;

    int topIndex() const;
    int itemHeight() const;
    // Whole rows shown.  Without LBS_NOINTEGRALHEIGHT the list has fitted
    // its height to whole rows; with it a part of one more may show.
    int visibleRows() const;
    bool isShown(int index) const { return index >= topIndex() && index < topIndex() + visibleRows(); }
    // The top index that shows `index`, the list scrolled no further than it takes.
    int topIndexShowing(int index) const;
    // Where row `index` lies with `top` at the top (the current top index by
    // default), whether or not it is an item or shown.
    PixelRect itemRect(int index) const { return itemRect(index, topIndex()); }
    PixelRect itemRect(int index, int top) const;
    // The item at a point, or LB_ERR.
    int itemAt(int x, int y) const;

    int viewWidth() const;
    int viewHeight() const;
    // The window's height as the list was created: without
    // LBS_NOINTEGRALHEIGHT its whole rows are fitted into it.
    int createdHeight() const;

    // Across: how far the items are scrolled to the left, and how wide what
    // they scroll across is: the extent the program set or the widest item
    // as the presentation measures it (GetTextExtent), whichever is wider.
    // A list without WS_HSCROLL does not scroll across.
    int horizontalOffset() const;
    int scrollWidth() const;
    int maxHorizontalOffset() const;

    // LBS_USETABSTOPS: tabs break an item into columns at the tab stops.
    bool useTabStops() const;
    // The pixel position of the first tab stop after `x`, for a list whose
    // dialog base unit across is `baseUnitX` pixels.  Past the last stop,
    // tabs go on at the spacing of the last two.
    int nextTabPosition(int x, int baseUnitX) const;

private:
    ListBoxView(HWND hwnd, const ListBoxState &state) : hwnd_(hwnd), state_(&state) {}

    HWND hwnd_;
    const ListBoxState *state_;
};

// Whether `hwnd` is a list box (a window whose procedure made one).
bool isListBox(HWND hwnd);

// The whole rows `hwnd` shows; 1 when it is no list box.
int visibleRows(HWND hwnd);

}  // namespace platform
