// A list box: its frame, the rows of items from its top index on (tabs moved
// to the list's tab stops, a column too wide for its room cut short with a
// mark), the selection, and the scroll bars, which take the right and bottom
// sides of the frame when the items do not fit.  Where it is scrolled to,
// down and across, and how far it can be, the list says; sideways it moves
// in whole cells.
#include <algorithm>
#include <optional>
#include <string_view>

#include "controls/listbox.h"
#include "controls/listbox_columns.h"
#include "presentation/terminal/draw_parts.h"
#include "user/base_units.h"
#include "user/window_system.h"

namespace platform::terminal {

namespace {

struct ListGeometry {
    CellRect cells;    // columns of the whole list, relative to its parent
    ListRows rows;
    bool border = false;
    CellRect text;     // where items are drawn
    bool vertical = false;    // scroll bars shown
    bool horizontal = false;
};

// An item's pieces measured as drawn, in pixels of the system font: a
// column keeps a cell clear before the next, and a cut text ends in a cell
// of mark.  With tab stops the owner's escapes stand.
ColumnMeasure drawnMeasure(const ListBoxView &list, bool unicode) {
    const bool escapes = list.useTabStops();
    return ColumnMeasure{
        [unicode, escapes](std::string_view piece) { return textCells(piece, unicode, escapes) * cellWidth; },
        cellWidth, cellWidth};
}

// Where the list's parts go; the horizontal bar only when asked for, since
// knowing whether it shows takes the list's widest item.
ListGeometry geometryOf(const Window &w, const ListBoxView &list, Origin origin, bool withHorizontal) {
    ListGeometry g;
    g.cells = cellsOf(w.rect);
    g.cells.col += origin.col;
    g.cells.row += origin.row;
    g.rows = listRowsOf(w.rect, list.itemHeight());
    g.rows.firstItem += origin.row;
    g.border = (w.style & WS_BORDER) != 0;
    const int b = g.border ? 1 : 0;
    g.vertical = (w.style & WS_VSCROLL) && list.count() > g.rows.items;
    g.text = CellRect{g.cells.col + b, g.rows.firstItem, g.cells.cols - 2 * b, g.rows.items};
    if (g.vertical && !g.border) g.text.cols -= 1;
    g.text.cols = std::max(0, g.text.cols);
    // Without a frame there is no row for the bar; the list still scrolls by keys.
    g.horizontal = withHorizontal && g.border && (w.style & WS_HSCROLL) && list.maxHorizontalOffset() > 0;
    return g;
}

void drawItem(Painter &painter, const Window &w, const ListBoxView &list, std::string_view item, int row,
              int startCol, Role role) {
    Canvas &canvas = painter.canvas;
    const bool unicode = canvas.unicode();
    TextOptions options = plainText(unicode);
    options.columnEscapes = list.useTabStops();
    const ColumnMeasure measure = drawnMeasure(list, unicode);
    for (const ItemColumn &column : itemColumns(item, list, dialogBaseUnits(w.handle).x, measure)) {
        const int end = canvas.text(startCol + column.x / cellWidth, row, glyphsOf(column.text, options), role);
        if (column.cut) canvas.put(end, row, Glyph{std::wstring(1, canvas.lineChars().cut), 1, false}, role);
    }
}

// Where the thumb sits on a track of `length` cells for position `at` of `range`.
int thumbAt(int at, int range, int length) {
    if (length <= 1 || range <= 0) return 0;
    return std::clamp(static_cast<int>(static_cast<long long>(at) * (length - 1) / range), 0, length - 1);
}

void drawVerticalBar(Painter &painter, const Window &w, const ListBoxView &list, const ListGeometry &g, int col) {
    Canvas &canvas = painter.canvas;
    const LineSet &l = canvas.lineChars();
    const int first = g.rows.firstItem;
    const int length = g.rows.items;
    const auto mark = [&](int row, Hit::Kind kind) { canvas.mark(CellRect{col, row, 1, 1}, Hit{kind, w.handle}); };
    if (length < 2) {
        canvas.put(col, first, Glyph{std::wstring(1, l.arrowDown), 1, false}, Role::ScrollBar);
        mark(first, Hit::Kind::LineDown);
        return;
    }
    canvas.put(col, first, Glyph{std::wstring(1, l.arrowUp), 1, false}, Role::ScrollBar);
    mark(first, Hit::Kind::LineUp);
    canvas.put(col, first + length - 1, Glyph{std::wstring(1, l.arrowDown), 1, false}, Role::ScrollBar);
    mark(first + length - 1, Hit::Kind::LineDown);
    const int track = length - 2;
    const int thumb = thumbAt(list.topIndex(), std::max(0, list.count() - g.rows.items), track);
    for (int i = 0; i < track; ++i) {
        const bool onThumb = i == thumb;
        canvas.put(col, first + 1 + i, Glyph{std::wstring(1, onThumb ? l.block : l.shade), 1, false},
                   onThumb ? Role::Thumb : Role::ScrollBar);
        if (!onThumb) mark(first + 1 + i, i < thumb ? Hit::Kind::PageUp : Hit::Kind::PageDown);
    }
}

void drawHorizontalBar(Painter &painter, const Window &w, const ListBoxView &list, const ListGeometry &g, int row) {
    Canvas &canvas = painter.canvas;
    const LineSet &l = canvas.lineChars();
    const int first = g.text.col;
    const int length = g.text.cols;
    if (length < 2) return;
    const auto mark = [&](int col, Hit::Kind kind) { canvas.mark(CellRect{col, row, 1, 1}, Hit{kind, w.handle}); };
    canvas.put(first, row, Glyph{std::wstring(1, l.arrowLeft), 1, false}, Role::ScrollBar);
    mark(first, Hit::Kind::ScrollLeft);
    canvas.put(first + length - 1, row, Glyph{std::wstring(1, l.arrowRight), 1, false}, Role::ScrollBar);
    mark(first + length - 1, Hit::Kind::ScrollRight);
    const int track = length - 2;
    const int thumb = thumbAt(list.horizontalOffset(), list.maxHorizontalOffset(), track);
    for (int i = 0; i < track; ++i) {
        const bool onThumb = i == thumb;
        canvas.put(first + 1 + i, row, Glyph{std::wstring(1, onThumb ? l.block : l.shade), 1, false},
                   onThumb ? Role::Thumb : Role::ScrollBar);
        if (!onThumb) mark(first + 1 + i, i < thumb ? Hit::Kind::PageLeft : Hit::Kind::PageRight);
    }
}

}  // namespace

int listTextColumns(HWND list) {
    const Window *w = windowOf(list);
    const std::optional<ListBoxView> view = ListBoxView::of(list);
    return w != nullptr && view ? geometryOf(*w, *view, Origin{}, false).text.cols : 0;
}

void reportListView(HWND list, WindowChange change) {
    // Its rows come and go with its height, the vertical bar (which takes a
    // column from a list without a frame) with its items.
    if (change != WindowChange::Created && change != WindowChange::Moved && change != WindowChange::Content) return;
    const Window *w = windowOf(list);
    const std::optional<ListBoxView> view = ListBoxView::of(list);
    if (w == nullptr || !view) return;
    const int width = geometryOf(*w, *view, Origin{}, false).text.cols * cellWidth;
    const int height = listRowsOf(w->rect, view->itemHeight()).items * view->itemHeight();
    if (view->viewWidth() != width || view->viewHeight() != height)
        PostMessage(list, WM_SIZE, 0, MAKELPARAM(width, height));
}

void drawListBox(Painter &painter, const Window &w, Origin origin) {
    const std::optional<ListBoxView> list = ListBoxView::of(w.handle);
    if (!list) return;
    Canvas &canvas = painter.canvas;
    const ListGeometry g = geometryOf(w, *list, origin, true);
    const bool focused = painter.focus == w.handle;
    const int offset = list->horizontalOffset() / cellWidth;

    if (g.border) {
        const CellRect frame{g.cells.col, g.rows.top(), g.cells.cols, g.rows.items + 2};
        canvas.fill(frame, Role::Window);
        canvas.box(frame, focused ? Role::FocusedFrame : Role::Frame);
    } else {
        canvas.fill(CellRect{g.cells.col, g.rows.firstItem, g.cells.cols, g.rows.items}, Role::Window);
    }

    const CellRect saved = canvas.clip();
    canvas.setClip(g.text.intersect(saved));
    for (int k = 0; k < g.rows.items; ++k) {
        const int row = g.rows.firstItem + k;
        const int index = list->topIndex() + k;
        // A click on the row lands in the middle of its item, whatever the row's own pixels are.
        canvas.mark(CellRect{g.text.col, row, g.text.cols, 1},
                    Hit{Hit::Kind::ClientPoint, w.handle, list->viewWidth() / 2, listItemY(k, list->itemHeight())});
        if (!list->contains(index)) continue;
        const bool selected = index == list->selection();
        const Role role = selected ? (focused ? Role::SelectionFocused : Role::Selection) : Role::Window;
        if (selected) canvas.fill(CellRect{g.text.col, row, g.text.cols, 1}, role);
        drawItem(painter, w, *list, list->text(index), row, g.text.col - offset, role);
    }
    canvas.setClip(saved);

    if (g.vertical) drawVerticalBar(painter, w, *list, g, g.border ? g.cells.right() - 1 : g.text.right());
    if (g.horizontal) drawHorizontalBar(painter, w, *list, g, g.rows.bottom());
}

}  // namespace platform::terminal
