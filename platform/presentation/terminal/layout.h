// Where windows fall on the character grid.  One cell stands for one
// character of the system font (gdi/system_font.h: 8 pixels across and 16
// down), so a window's pixel rectangle divided by the cell's size gives its
// cells.  Dialog layouts put
// controls at half cells; the rules below choose the row each kind of
// control draws on so that neighbours of the program's templates do not
// meet, and every click maps back into the control it was aimed at.
#pragma once

#include <string_view>

#include "gdi/system_font.h"
#include "presentation/terminal/canvas.h"
#include "user/window.h"

namespace platform::terminal {

constexpr int cellWidth = systemFontMetrics.averageWidth;
constexpr int cellHeight = systemFontMetrics.height;

// How the terminal measures every font: the system font, a cell to a
// character as drawn (escapes included), two to a wide one.
FontMetrics cellFontMetrics();
int cellTextWidth(std::string_view text, bool unicode);

// Columns round to the nearest cell, rows go down to the row a pixel is in.
int columnAt(int x);
int rowAt(int y);

// The cells a pixel rectangle covers: columns rounded at both ends, rows
// from the one holding the top to the one holding the last pixel.
CellRect cellsOf(const PixelRect &rect);

// The row of a one-line control (a label, a button, a check box): the last
// row its rectangle reaches, so it sits below whatever ends above it.
int textRowOf(const PixelRect &rect);

// A group box's frame runs from the middle of its title line to the row
// under its rectangle.
struct GroupRows {
    int top, bottom;
};
GroupRows groupRowsOf(const PixelRect &rect, int lineHeight);

// A list box shows item `topIndex + k` on the row that holds that item's
// middle; its frame takes the rows just above and below the items.
struct ListRows {
    int firstItem;
    int items;  // rows of items
    int top() const { return firstItem - 1; }
    int bottom() const { return firstItem + items; }
};
ListRows listRowsOf(const PixelRect &rect, int itemHeight);
// The client pixel row, relative to the list, of the middle of item row `k`.
int listItemY(int k, int itemHeight);

// A point of `rect` (client pixels) inside cell (col, row) of the client
// area, or the point of `rect` nearest to it: where a click on that cell lands.
struct PixelPoint {
    int x, y;
};
PixelPoint pointFor(int col, int row, const PixelRect &rect);

// A top-level window on the screen: its outer frame, the caption and menu
// rows, and its client area.
struct FrameLayout {
    CellRect outer;
    int captionRow = -1;  // -1 without a caption
    int menuRow = -1;     // -1 without a menu bar
    CellRect client;
};
FrameLayout frameOf(const Window &window, int originCol, int originRow);

}  // namespace platform::terminal
