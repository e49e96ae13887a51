// A list box: its frame, the rows of items from topIndex on (tabs moved to
// the list's tab stops, a column too wide for its room cut short with a
// mark), the selection, and the scroll bars, which take the
// right and bottom sides of the frame when the items do not fit.  Sideways
// the list scrolls across the extent the program set or its widest item as
// drawn, whichever is wider: the program measures an item's text, and its
// escapes take more cells than that.
#include <algorithm>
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
    int extentCols = 0;
};

// An item's pieces measured as drawn, in pixels of the system font: a
// column keeps a cell clear before the next, and a cut text ends in a cell
// of mark.  With tab stops the owner's escapes stand.
ColumnMeasure drawnMeasure(const ListBoxState &state, bool unicode) {
    const bool escapes = state.useTabStops;
    return ColumnMeasure{
        [unicode, escapes](std::string_view piece) { return textCells(piece, unicode, escapes) * cellWidth; },
        cellWidth, cellWidth};
}

// Cells `item` takes as drawn: its last column's start and that column's
// glyphs.  Columns only move right, so the last one ends furthest.
int drawnCols(const ListBoxState &state, std::string_view item, int baseUnitX, const ColumnMeasure &measure,
              bool unicode) {
    const std::vector<ItemColumn> columns = itemColumns(item, state, baseUnitX, measure);
    if (columns.empty()) return 0;
    return columns.back().x / cellWidth + textCells(columns.back().text, unicode, state.useTabStops);
}

// No escape takes more than four cells for each byte it stands for, so an
// item without tab stops to move it needs measuring only when four times
// its bytes would reach past `cols`.
bool mayReachPast(const ListBoxState &state, std::string_view item, int cols) {
    if (item.size() * 4 > static_cast<std::size_t>(cols)) return true;
    return state.useTabStops && item.find('\t') != std::string_view::npos;
}

int widestCols(const ListBoxState &state, int baseUnitX, bool unicode) {
    const ColumnMeasure measure = drawnMeasure(state, unicode);
    int cols = 0;
    for (int i = 0; i < state.items.size(); ++i) {
        const std::string_view item = state.items[i].text;
        if (mayReachPast(state, item, cols))
            cols = std::max(cols, drawnCols(state, item, baseUnitX, measure, unicode));
    }
    return cols;
}

// The columns the list scrolls across.  Measuring every item takes a while
// in a full list, so the widest is kept until the items or what they are
// measured by change.
int extentColsOf(const Window &list, const ListBoxState &state, ViewState &view) {
    const int baseUnitX = dialogBaseUnits(list.handle).x;
    WidestItem &widest = view.widest[list.handle];
    if (!widest.measuredFrom(state, baseUnitX, view.unicode)) {
        widest = WidestItem{state.items.revision(), state.tabStops, state.useTabStops, baseUnitX, view.unicode, 0};
        widest.cols = widestCols(state, baseUnitX, view.unicode);
    }
    return std::max((state.horizontalExtent + cellWidth - 1) / cellWidth, widest.cols);
}

// Where the list's parts go, its sideways extent left out.
ListGeometry textAreaOf(const Window &list, const ListBoxState &state, Origin origin) {
    ListGeometry g;
    g.cells = cellsOf(list.rect);
    g.cells.col += origin.col;
    g.cells.row += origin.row;
    g.rows = listRowsOf(list.rect, state.itemHeight);
    g.rows.firstItem += origin.row;
    g.border = (list.style & WS_BORDER) != 0;
    const int b = g.border ? 1 : 0;
    g.vertical = (list.style & WS_VSCROLL) && state.items.size() > g.rows.items;
    g.text = CellRect{g.cells.col + b, g.rows.firstItem, g.cells.cols - 2 * b, g.rows.items};
    if (g.vertical && !g.border) g.text.cols -= 1;
    g.text.cols = std::max(0, g.text.cols);
    return g;
}

ListGeometry geometryOf(const Window &list, const ListBoxState &state, Origin origin, ViewState &view) {
    ListGeometry g = textAreaOf(list, state, origin);
    if (!(list.style & WS_HSCROLL)) return g;
    g.extentCols = extentColsOf(list, state, view);
    // Without a frame there is no row for the bar; the list still scrolls by keys.
    g.horizontal = g.border && g.extentCols > g.text.cols;
    return g;
}

int maxSidewaysOf(const ListGeometry &g) { return std::max(0, g.extentCols - g.text.cols); }

void drawItem(Painter &painter, const Window &list, const ListBoxState &state, std::string_view item, int row,
              int startCol, Role role) {
    Canvas &canvas = painter.canvas;
    const bool unicode = canvas.unicode();
    TextOptions options = plainText(unicode);
    options.columnEscapes = state.useTabStops;
    const ColumnMeasure measure = drawnMeasure(state, unicode);
    for (const ItemColumn &column : itemColumns(item, state, dialogBaseUnits(list.handle).x, measure)) {
        const int end = canvas.text(startCol + column.x / cellWidth, row, glyphsOf(column.text, options), role);
        if (column.cut) canvas.put(end, row, Glyph{std::wstring(1, canvas.lineChars().cut), 1, false}, role);
    }
}

// Where the thumb sits on a track of `length` cells for position `at` of `range`.
int thumbAt(int at, int range, int length) {
    if (length <= 1 || range <= 0) return 0;
    return std::clamp(at * (length - 1) / range, 0, length - 1);
}

void drawVerticalBar(Painter &painter, const Window &list, const ListBoxState &state, const ListGeometry &g, int col) {
    Canvas &canvas = painter.canvas;
    const LineSet &l = canvas.lineChars();
    const int first = g.rows.firstItem;
    const int length = g.rows.items;
    const auto mark = [&](int row, Hit::Kind kind) { canvas.mark(CellRect{col, row, 1, 1}, Hit{kind, list.handle}); };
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
    const int thumb = thumbAt(state.topIndex, std::max(0, state.items.size() - g.rows.items), track);
    for (int i = 0; i < track; ++i) {
        const bool onThumb = i == thumb;
        canvas.put(col, first + 1 + i, Glyph{std::wstring(1, onThumb ? l.block : l.shade), 1, false},
                   onThumb ? Role::Thumb : Role::ScrollBar);
        if (!onThumb) mark(first + 1 + i, i < thumb ? Hit::Kind::PageUp : Hit::Kind::PageDown);
    }
}

void drawHorizontalBar(Painter &painter, const Window &list, const ListGeometry &g, int offset, int row) {
    Canvas &canvas = painter.canvas;
    const LineSet &l = canvas.lineChars();
    const int first = g.text.col;
    const int length = g.text.cols;
    if (length < 2) return;
    const auto mark = [&](int col, Hit::Kind kind) { canvas.mark(CellRect{col, row, 1, 1}, Hit{kind, list.handle}); };
    canvas.put(first, row, Glyph{std::wstring(1, l.arrowLeft), 1, false}, Role::ScrollBar);
    mark(first, Hit::Kind::ScrollLeft);
    canvas.put(first + length - 1, row, Glyph{std::wstring(1, l.arrowRight), 1, false}, Role::ScrollBar);
    mark(first + length - 1, Hit::Kind::ScrollRight);
    const int track = length - 2;
    const int thumb = thumbAt(offset, g.extentCols - g.text.cols, track);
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
    const ListBoxState *state = listBoxState(list);
    return w != nullptr && state != nullptr ? textAreaOf(*w, *state, Origin{}).text.cols : 0;
}

bool WidestItem::measuredFrom(const ListBoxState &state, int baseX, bool unicodeCells) const {
    return revision == state.items.revision() && tabStops == state.tabStops && useTabStops == state.useTabStops &&
           baseUnitX == baseX && unicode == unicodeCells;
}

int maxSideways(HWND list, ViewState &view) {
    const Window *w = windowOf(list);
    const ListBoxState *state = listBoxState(list);
    if (w == nullptr || state == nullptr || !(w->style & WS_HSCROLL)) return 0;
    return maxSidewaysOf(geometryOf(*w, *state, Origin{}, view));
}

void drawListBox(Painter &painter, const Window &list, Origin origin) {
    const ListBoxState *state = listBoxState(list.handle);
    if (state == nullptr) return;
    Canvas &canvas = painter.canvas;
    const ListGeometry g = geometryOf(list, *state, origin, painter.view);
    const bool focused = painter.focus == list.handle;

    int &offset = painter.view.sideways[list.handle];
    offset = std::clamp(offset, 0, maxSidewaysOf(g));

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
        const int index = state->topIndex + k;
        // A click on the row lands in the middle of its item, whatever the row's own pixels are.
        canvas.mark(CellRect{g.text.col, row, g.text.cols, 1},
                    Hit{Hit::Kind::ClientPoint, list.handle, list.rect.width / 2, listItemY(k, state->itemHeight)});
        if (!state->items.contains(index)) continue;
        const bool selected = index == state->selection;
        const Role role = selected ? (focused ? Role::SelectionFocused : Role::Selection) : Role::Window;
        if (selected) canvas.fill(CellRect{g.text.col, row, g.text.cols, 1}, role);
        drawItem(painter, list, *state, state->items[index].text, row, g.text.col - offset, role);
    }
    canvas.setClip(saved);

    if (g.vertical) drawVerticalBar(painter, list, *state, g, g.border ? g.cells.right() - 1 : g.text.right());
    if (g.horizontal) drawHorizontalBar(painter, list, g, offset, g.rows.bottom());
    if (offset == 0) painter.view.sideways.erase(list.handle);
}

}  // namespace platform::terminal
