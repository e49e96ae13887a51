/*
 * Converts pixel rectangles to character cells for drawing, and cells back to pixels for clicks.
 * columnAt and rowAt hold the rounding rules, and the functions that place controls and frames
 * build on them, so a change there moves everything together. Nothing is stored; each result
 * depends on its arguments and the cell size.
 */
#include "presentation/terminal/layout.h"

#include <algorithm>

#include "presentation/terminal/cell_text.h"

namespace platform::terminal {

namespace {

// Plain division rounds towards zero, which would put pixel -1 in row 0. With by = 16 this gives
// -1, so positions left of or above the origin keep their own cells.
int floorDiv(int value, int by) { return value >= 0 ? value / by : -((-value + by - 1) / by); }

// The centre of [a, a + la) ∩ [b, b + lb), or the point of [b, b + lb) nearest to a's centre.
int meet(int a, int la, int b, int lb) {
    // For cell [8, 16) and control [12, 40) the overlap is [12, 16), giving 13. Without overlap,
    // the clamp picks a pixel inside b, or b itself when lb is 0.
    const int low = std::max(a, b);
    const int high = std::min(a + la, b + lb);
    if (low < high) return (low + high - 1) / 2;
    return std::clamp(a + la / 2, b, b + std::max(0, lb - 1));
}

}  // namespace

FontMetrics cellFontMetrics() {
    FontMetrics m = systemFontMetrics;
    m.maxWidth = 2 * cellWidth;  // a wide character takes two cells
    return m;
}

int cellTextWidth(std::string_view text, bool unicode) { return textCells(text, unicode) * cellWidth; }

int columnAt(int x) { return floorDiv(x + cellWidth / 2, cellWidth); }

int rowAt(int y) { return floorDiv(y, cellHeight); }

CellRect cellsOf(const PixelRect &rect) {
    const int col = columnAt(rect.x);
    const int row = rowAt(rect.y);
    // Rounding the right edge rather than the width lets side-by-side rectangles share a boundary.
    // With x = 12 and width = 20 the edges 12 and 32 become columns 2 and 4. A very narrow
    // rectangle can come out with no columns.
    const int right = std::max(col, columnAt(rect.x + rect.width));
    const int bottom = rect.height > 0 ? rowAt(rect.y + rect.height - 1) + 1 : row;
    return CellRect{col, row, right - col, bottom - row};
}

int textRowOf(const PixelRect &rect) { return rowAt(rect.y + std::max(1, rect.height) - 1); }

GroupRows groupRowsOf(const PixelRect &rect, int lineHeight) {
    const int top = rowAt(rect.y + lineHeight / 2);
    return GroupRows{top, std::max(top + 1, rowAt(rect.y + rect.height))};
}

ListRows listRowsOf(const PixelRect &rect, int itemHeight) {
    // Keeps the divisions below from dividing by zero.
    itemHeight = std::max(1, itemHeight);
    const int items = std::max(1, rect.height / itemHeight);
    const int first = rowAt(rect.y + listItemY(0, itemHeight));
    // Rows of items that land on the same cell row (items shorter than a cell) count once.
    const int last = rowAt(rect.y + listItemY(items - 1, itemHeight));
    return ListRows{first, last - first + 1};
}

int listItemY(int k, int itemHeight) { return k * itemHeight + itemHeight / 2; }

PixelPoint pointFor(int col, int row, const PixelRect &rect) {
    const int x = meet(col * cellWidth, cellWidth, rect.x, rect.width);
    const int y = meet(row * cellHeight, cellHeight, rect.y, rect.height);
    return PixelPoint{x - rect.x, y - rect.y};
}

FrameLayout frameOf(const Window &window, int originCol, int originRow) {
    FrameLayout layout;
    CellRect client = cellsOf(window.rect);
    client.col += originCol;
    client.row += originRow;
    layout.client = client;
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be set; one alone
    // gives a border without a caption.
    const bool caption = (window.style & WS_CAPTION) == WS_CAPTION;
    const bool border = caption || (window.style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) != 0;
    const bool menu = window.menu != 0;
    if (!border) {
        layout.outer = client;
        if (menu) {
            layout.menuRow = client.row - 1;
            layout.outer.row -= 1;
            layout.outer.rows += 1;
        }
        return layout;
    }
    const int top = client.row - 1 - (menu ? 1 : 0);
    // The caption shares the top border row, but a menu adds a row. A 20 by 10 client at (10, 5)
    // with both gets an outer frame at (9, 3) of 22 by 13: caption on row 3, menu on row 4.
    layout.outer = CellRect{client.col - 1, top, client.cols + 2, client.rows + 2 + (menu ? 1 : 0)};
    if (caption) layout.captionRow = top;
    if (menu) layout.menuRow = client.row - 1;
    return layout;
}

}  // namespace platform::terminal
