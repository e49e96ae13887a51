// The list box: a sorted or unsorted list of texts with one 32-bit datum
// each, a single selection, a caret, tab stops, and a horizontal extent.
#include "controls/listbox.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "controls/listbox_columns.h"
#include "controls/listbox_items.h"
#include "controls/notify.h"
#include "gdi/measure.h"
#include "gdi/system_font.h"
#include "user/base_units.h"
#include "user/create_window.h"
#include "user/window_system.h"

namespace platform {

// What a list box keeps.  Nothing outside this file sees it: programs send
// messages, presentations read a ListBoxView.
struct ListBoxState final : ControlState {
    ListBoxItems items;
    int selection = LB_ERR;       // the selected item, or LB_ERR
    int caret = LB_ERR;           // the item the keys move from, or LB_ERR for none yet
    int anchor = LB_ERR;          // where the last selection was made
    int topIndex = 0;             // the first item shown
    std::vector<int> tabStops;    // in dialog units; empty: a stop every 32 units
    int horizontalExtent = 0;     // pixels the program says the items take across
    int horizontalOffset = 0;     // pixels the items are scrolled to the left
    int itemHeight = systemFontMetrics.height;        // pixels, from the font
    int charWidth = systemFontMetrics.averageWidth;   // the font's average: a line across
    int maxCharWidth = systemFontMetrics.maxWidth;
    int viewWidth = -1;           // pixels that show rows, as WM_SIZE last said; -1: the window's
    int viewHeight = -1;
    int requestedHeight = 0;      // the window's height as created; whole rows are fitted into it
    bool integralHeight = true;   // no LBS_NOINTEGRALHEIGHT: the list is as high as its whole rows
    bool sorted = false;          // LBS_SORT
    bool notify = false;          // LBS_NOTIFY
    bool useTabStops = false;     // LBS_USETABSTOPS
    bool scrollsAcross = false;   // WS_HSCROLL

    // The widest item as GDI measures it, kept while the items stay.
    struct Widest {
        bool known = false;
        std::uint64_t revision = 0;
        int width = 0;
    };
    mutable Widest widest;
};

namespace {

// The list's device context for a scope: its font, measured through GDI.
class ListDC {
public:
    explicit ListDC(HWND list) : list_(list), hdc_(GetDC(list)) {}
    ~ListDC() {
        if (hdc_ != 0) ReleaseDC(list_, hdc_);
    }
    ListDC(const ListDC &) = delete;
    ListDC &operator=(const ListDC &) = delete;

    // The font's metrics; all zero when there is no device context.
    TEXTMETRIC metrics() const {
        TEXTMETRIC tm{};
        if (hdc_ != 0) GetTextMetrics(hdc_, &tm);
        return tm;
    }
    int extent(std::string_view text) const { return textExtent(hdc_, text); }

private:
    HWND list_;
    HDC hdc_;
};

// What LB_SETTABSTOPS with no stops means: one every 32 dialog units.
constexpr int defaultTabSpacing = 32;

ListBoxState *stateOf(HWND hwnd) {
    const Window *w = windowOf(hwnd);
    return w != nullptr ? w->controlAs<ListBoxState>() : nullptr;
}

// WPARAM is 16 bits: an index arrives as a signed 16-bit value, so -1 is 0xFFFF.
int indexFrom(WPARAM wParam) { return static_cast<std::int16_t>(wParam); }

const char *textFrom(LPARAM lParam) { return reinterpret_cast<const char *>(lParam); }

void changed(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    notifyChange(hwnd, WindowChange::Content);
}

int viewWidthOf(HWND hwnd, const ListBoxState &state) {
    const Window *w = windowOf(hwnd);
    return state.viewWidth >= 0 ? state.viewWidth : (w != nullptr ? w->rect.width : 0);
}

int viewHeightOf(HWND hwnd, const ListBoxState &state) {
    const Window *w = windowOf(hwnd);
    return state.viewHeight >= 0 ? state.viewHeight : (w != nullptr ? w->rect.height : 0);
}

int rowsOf(HWND hwnd, const ListBoxState &state) { return std::max(1, viewHeightOf(hwnd, state) / state.itemHeight); }

// The top index that shows `index` in `rows` rows, moved from `top` no further than it takes.
int topShowing(int top, int rows, int index) {
    if (index < top) return index;
    if (index >= top + rows) return index - rows + 1;
    return top;
}

int caretOf(const ListBoxState &state) {
    if (state.items.contains(state.caret)) return state.caret;
    return state.items.empty() ? 0 : state.topIndex;
}

int itemAtPoint(HWND hwnd, const ListBoxState &state, int x, int y) {
    if (x < 0 || y < 0 || x >= viewWidthOf(hwnd, state) || y >= viewHeightOf(hwnd, state)) return LB_ERR;
    const int index = state.topIndex + y / state.itemHeight;
    return state.items.contains(index) ? index : LB_ERR;
}

// Whether `text`, starting `x` pixels in, could be drawn past `width`: no
// character shows as more than four glyphs for each byte it takes (`\xNN`),
// none wider than the font's widest.
bool mayReachPast(const ListBoxState &state, int x, std::string_view text, int width) {
    return x + static_cast<long long>(text.size()) * 4 * state.maxCharWidth > width;
}

// The widest item as the presentation shows it: its last column's start
// (columns only move right, and where each starts does not hang on how wide
// the ones before are) and that column's width.
int widestItem(HWND hwnd, const ListBoxState &state) {
    if (state.widest.known && state.widest.revision == state.items.revision()) return state.widest.width;
    const ListDC dc(hwnd);
    const std::optional<ListBoxView> view = ListBoxView::of(hwnd);
    const int baseUnitX = dialogBaseUnits(hwnd).x;
    const ColumnMeasure placing{[](std::string_view) { return 0; }, std::max(1, dc.extent(" ")), 0};
    int widest = 0;
    for (int i = 0; i < state.items.size(); ++i) {
        const std::string_view item = state.items[i].text;
        const bool columns = state.useTabStops && item.find('\t') != std::string_view::npos;
        const ItemColumn last = columns ? itemColumns(item, *view, baseUnitX, placing).back() : ItemColumn{item, 0, false};
        if (mayReachPast(state, last.x, last.text, widest)) widest = std::max(widest, last.x + dc.extent(last.text));
    }
    state.widest = {true, state.items.revision(), widest};
    return widest;
}

int scrollWidthOf(HWND hwnd, const ListBoxState &state) {
    if (!state.scrollsAcross) return viewWidthOf(hwnd, state);
    return std::max(state.horizontalExtent, widestItem(hwnd, state));
}

int maxOffsetOf(HWND hwnd, const ListBoxState &state) {
    if (!state.scrollsAcross) return 0;
    return std::max(0, scrollWidthOf(hwnd, state) - viewWidthOf(hwnd, state));
}

// The offset kept, within what the list can scroll across now.
int offsetOf(HWND hwnd, const ListBoxState &state) {
    return std::clamp(state.horizontalOffset, 0, maxOffsetOf(hwnd, state));
}

void scrollIntoView(HWND hwnd, ListBoxState &state, int index) {
    state.topIndex = topShowing(state.topIndex, rowsOf(hwnd, state), index);
}

// The inner maximum keeps the upper bound at 0 for an empty list, where size less one is -1 and
// `std::clamp` would get its bounds the wrong way round.
void clampTopIndex(ListBoxState &state) {
    state.topIndex = std::clamp(state.topIndex, 0, std::max(0, state.items.size() - 1));
}

// An item went in at `at`: the marks on it and after it move along.
void itemInserted(ListBoxState &state, int at) {
    for (int *mark : {&state.selection, &state.caret, &state.anchor})
        if (*mark >= at) ++*mark;
}

// The item at `at` went: a mark on it goes too, the marks after it move back.
void itemErased(ListBoxState &state, int at) {
    for (int *mark : {&state.selection, &state.caret, &state.anchor}) {
        if (*mark == at)
            *mark = LB_ERR;
        else if (*mark > at)
            --*mark;
    }
}

// The font's measures, through GDI as every text is measured.
void measureFont(HWND hwnd, ListBoxState &state) {
    const TEXTMETRIC tm = ListDC(hwnd).metrics();
    state.itemHeight = std::max(1, static_cast<int>(tm.tmHeight));
    state.charWidth = std::max(1, static_cast<int>(tm.tmAveCharWidth));
    state.maxCharWidth = std::max(state.charWidth, static_cast<int>(tm.tmMaxCharWidth));
    state.widest.known = false;
}

// The window's height for whole rows, from the height it was created with.
// What is not rows (frame, scroll bars) is the window's height less the rows'
// part that WM_SIZE reported; with no report yet, nothing.
void fitWholeRows(HWND hwnd, ListBoxState &state) {
    Window *w = windowOf(hwnd);
    if (w == nullptr || !state.integralHeight) return;
    const int frame = state.viewHeight >= 0 ? std::max(0, w->rect.height - state.viewHeight) : 0;
    // Starts from the requested height, not the present one, so repeated font changes do not
    // shrink the list step by step. With 100 requested, a frame of 2 and rows of 16, 98 holds six
    // rows and 2 over, giving a height of 98.
    const int rows = state.requestedHeight - frame;
    // Less than one row: the list keeps the height it was given.
    const int height = rows < state.itemHeight ? state.requestedHeight : state.requestedHeight - rows % state.itemHeight;
    // Ends the exchange: a WM_SIZE that reports the height just fitted works out the same frame
    // and height and goes no further.
    if (height == w->rect.height) return;
    w->rect.height = height;
    // Lowered along with the window so the frame, their difference, comes out the same next time;
    // both are set before the notification goes out.
    if (state.viewHeight >= 0) state.viewHeight = std::max(0, height - frame);
    notifyChange(hwnd, WindowChange::Moved);
}

void listBoxCreate(HWND hwnd) {
    Window *w = windowOf(hwnd);
    auto state = std::make_unique<ListBoxState>();
    state->sorted = (w->style & LBS_SORT) != 0;
    state->notify = (w->style & LBS_NOTIFY) != 0;
    state->useTabStops = (w->style & LBS_USETABSTOPS) != 0;
    state->integralHeight = (w->style & LBS_NOINTEGRALHEIGHT) == 0;
    state->scrollsAcross = (w->style & WS_HSCROLL) != 0;
    state->requestedHeight = w->rect.height;
    measureFont(hwnd, *state);
    ListBoxState &created = *state;
    w->control = std::move(state);
    fitWholeRows(hwnd, created);
}

// A list at its most items: the parent hears of it, and so does the user,
// since the lines past them are left out.
static_assert(listBoxMaxItems == 32767, "the notice below gives the number");

LRESULT listFull(HWND hwnd) {
    notifyParent(hwnd, static_cast<WORD>(LBN_ERRSPACE));
    WindowSystem::current().setNotice("A list holds at most 32,767 lines: the lines past them are left out.");
    return LB_ERRSPACE;
}

LRESULT listBoxAddString(HWND hwnd, ListBoxState &state, const char *text) {
    if (text == nullptr) return LB_ERR;
    if (state.items.size() >= listBoxMaxItems) return listFull(hwnd);
    const int index = state.sorted ? state.items.insertSorted(text) : state.items.insertAt(-1, text);
    itemInserted(state, index);
    changed(hwnd);
    return index;
}

LRESULT listBoxInsertString(HWND hwnd, ListBoxState &state, int index, const char *text) {
    if (text == nullptr || index < -1 || index > state.items.size()) return LB_ERR;
    if (state.items.size() >= listBoxMaxItems) return listFull(hwnd);
    // Inserting at a position does not sort, even in a sorted list.
    const int at = state.items.insertAt(index, text);
    itemInserted(state, at);
    changed(hwnd);
    return at;
}

LRESULT listBoxDeleteString(HWND hwnd, ListBoxState &state, int index) {
    if (!state.items.contains(index)) return LB_ERR;
    state.items.erase(index);
    itemErased(state, index);
    clampTopIndex(state);
    changed(hwnd);
    return state.items.size();
}

void listBoxReset(HWND hwnd, ListBoxState &state) {
    state.items.clear();
    state.selection = state.caret = state.anchor = LB_ERR;
    state.topIndex = 0;
    changed(hwnd);
}

// The caller's buffer must hold one byte more than LB_GETTEXTLEN reports. Copying past the view's
// end is valid because `ListBoxItems` stores a NUL after each text.
LRESULT listBoxGetText(const ListBoxState &state, int index, char *buffer) {
    if (!state.items.contains(index) || buffer == nullptr) return LB_ERR;
    const std::string_view text = state.items[index].text;
    std::memcpy(buffer, text.data(), text.size() + 1);  // the NUL after it too
    return static_cast<LRESULT>(text.size());
}

LRESULT listBoxSetSelection(HWND hwnd, ListBoxState &state, int index) {
    if (!state.items.contains(index)) {
        if (state.selection != LB_ERR || state.caret != LB_ERR) {
            state.selection = state.caret = LB_ERR;
            changed(hwnd);
        }
        return LB_ERR;  // also for -1, which clears the selection
    }
    state.selection = state.caret = state.anchor = index;
    scrollIntoView(hwnd, state, index);
    changed(hwnd);
    return index;
}

LRESULT listBoxSelectString(HWND hwnd, ListBoxState &state, int start, const char *text) {
    if (text == nullptr) return LB_ERR;
    const int found = state.items.findPrefix(start, text);
    if (found < 0) return LB_ERR;  // the selection stays as it was
    return listBoxSetSelection(hwnd, state, found);
}

// The caret on `index`, scrolled into view: whole, or with `partly` also on
// a last row that shows in part.
LRESULT listBoxSetCaret(HWND hwnd, ListBoxState &state, int index, bool partly) {
    if (!state.items.contains(index)) return LB_ERR;
    state.caret = index;
    const bool partRow = partly && viewHeightOf(hwnd, state) % state.itemHeight != 0;
    state.topIndex = topShowing(state.topIndex, rowsOf(hwnd, state) + (partRow ? 1 : 0), index);
    changed(hwnd);
    return LB_OKAY;
}

LRESULT listBoxSetTabStops(HWND hwnd, ListBoxState &state, int count, const std::int16_t *stops) {
    if (count < 0 || (count > 0 && stops == nullptr)) return FALSE;
    state.tabStops.clear();
    state.widest.known = false;
    if (count == 1) {
        // One value: a stop every that many units.
        if (stops[0] <= 0) return FALSE;
        for (int x = stops[0]; x <= 0x7FFF - stops[0] && state.tabStops.size() < 256; x += stops[0])
            state.tabStops.push_back(x);
    } else {
        state.tabStops.assign(stops, stops + count);
        std::sort(state.tabStops.begin(), state.tabStops.end());
    }
    changed(hwnd);
    return TRUE;
}

LRESULT listBoxGetItemRect(HWND hwnd, const ListBoxState &state, int index, RECT *rect) {
    if (!state.items.contains(index) || rect == nullptr) return LB_ERR;
    const PixelRect row = ListBoxView::of(hwnd)->itemRect(index);
    const auto clamped = [](int value) { return static_cast<short>(std::clamp(value, -32768, 32767)); };
    *rect = RECT{clamped(row.x), clamped(row.y), clamped(row.x + row.width), clamped(row.y + row.height)};
    return LB_OKAY;
}

// The nearest item to a client point, and in the high word whether the point is on none.
LRESULT listBoxItemFromPoint(HWND hwnd, const ListBoxState &state, LPARAM lParam) {
    if (state.items.empty()) return LB_ERR;
    const int x = static_cast<std::int16_t>(LOWORD(lParam));
    const int y = static_cast<std::int16_t>(HIWORD(lParam));
    const int on = itemAtPoint(hwnd, state, x, y);
    if (on != LB_ERR) return MAKELONG(on, 0);
    const int row = y < 0 ? -1 : std::min(y, viewHeightOf(hwnd, state) - 1) / state.itemHeight;
    const int nearest = std::clamp(state.topIndex + row, 0, state.items.size() - 1);
    return MAKELONG(nearest, 1);
}

// WM_VSCROLL: the top index moves by rows or pages, or to a position, within
// the items that fill the rows shown.
void scrollDown(HWND hwnd, ListBoxState &state, WORD code, int position) {
    const int rows = rowsOf(hwnd, state);
    int top = state.topIndex;
    switch (code) {
    case SB_LINEUP: --top; break;
    case SB_LINEDOWN: ++top; break;
    case SB_PAGEUP: top -= rows; break;
    case SB_PAGEDOWN: top += rows; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: top = position; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = state.items.size(); break;
    default: return;
    }
    top = std::clamp(top, 0, std::max(0, state.items.size() - rows));
    if (top == state.topIndex) return;
    state.topIndex = top;
    changed(hwnd);
}

// WM_HSCROLL, and the left and right keys: across by the font's average
// character, a view's width less one, or to a position.
void scrollAcross(HWND hwnd, ListBoxState &state, WORD code, int position) {
    const int line = state.charWidth;
    const int page = std::max(line, viewWidthOf(hwnd, state) - line);
    const int most = maxOffsetOf(hwnd, state);
    int offset = std::clamp(state.horizontalOffset, 0, most);
    switch (code) {
    case SB_LINELEFT: offset -= line; break;
    case SB_LINERIGHT: offset += line; break;
    case SB_PAGELEFT: offset -= page; break;
    case SB_PAGERIGHT: offset += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: offset = position; break;
    case SB_LEFT: offset = 0; break;
    case SB_RIGHT: offset = most; break;
    default: return;
    }
    offset = std::clamp(offset, 0, most);
    if (offset == state.horizontalOffset) return;
    state.horizontalOffset = offset;
    changed(hwnd);
}

// The user picks an item: the selection moves and, if it changed, the parent hears of it.
void listBoxUserSelect(HWND hwnd, ListBoxState &state, int index) {
    if (state.items.empty()) return;
    // Keys pass indices off either end and rely on this; unclamped, they would clear the
    // selection.
    index = std::clamp(index, 0, state.items.size() - 1);
    // Worked out before the selection is set, and the parent told after, so a parent that asks for
    // LB_GETCURSEL gets the new item.
    const bool moved = index != state.selection;
    listBoxSetSelection(hwnd, state, index);
    if (moved && state.notify) notifyParent(hwnd, LBN_SELCHANGE);
}

void listBoxClick(HWND hwnd, LPARAM lParam, bool doubleClick) {
    SetFocus(hwnd);
    ListBoxState *state = stateOf(hwnd);  // the focus change may have run the parent's code
    if (state == nullptr) return;
    const int x = static_cast<std::int16_t>(LOWORD(lParam));
    const int y = static_cast<std::int16_t>(HIWORD(lParam));
    const int index = itemAtPoint(hwnd, *state, x, y);
    if (index == LB_ERR) return;
    listBoxUserSelect(hwnd, *state, index);
    if (doubleClick && (state = stateOf(hwnd)) != nullptr && state->notify) notifyParent(hwnd, LBN_DBLCLK);
}

void listBoxKey(HWND hwnd, ListBoxState &state, WPARAM key) {
    const int rows = rowsOf(hwnd, state);
    const int current = state.items.contains(state.caret) ? state.caret : LB_ERR;
    switch (key) {
    case VK_UP: listBoxUserSelect(hwnd, state, current < 0 ? 0 : current - 1); break;
    case VK_DOWN: listBoxUserSelect(hwnd, state, current < 0 ? 0 : current + 1); break;
    case VK_PRIOR: listBoxUserSelect(hwnd, state, current < 0 ? 0 : current - std::max(1, rows - 1)); break;
    case VK_NEXT: listBoxUserSelect(hwnd, state, current < 0 ? 0 : current + std::max(1, rows - 1)); break;
    case VK_HOME: listBoxUserSelect(hwnd, state, 0); break;
    case VK_END: listBoxUserSelect(hwnd, state, state.items.size() - 1); break;
    case VK_LEFT: scrollAcross(hwnd, state, SB_LINELEFT, 0); break;
    case VK_RIGHT: scrollAcross(hwnd, state, SB_LINERIGHT, 0); break;
    default: break;
    }
}

// A typed character selects the next item that begins with it.
void listBoxChar(HWND hwnd, ListBoxState &state, WPARAM character) {
    if (character < 0x20 || character > 0x7E) return;
    const char prefix[2] = {static_cast<char>(character), '\0'};
    // Searching on from the selection makes a repeated key step through the matches and wrap to
    // the first.
    const int found = state.items.findPrefix(state.selection, prefix);
    if (found >= 0) listBoxUserSelect(hwnd, state, found);
}

// WM_SIZE: the part that shows rows, inside the frame and scroll bars.
void listBoxSize(HWND hwnd, ListBoxState &state, LPARAM lParam) {
    const int width = std::max(0, static_cast<int>(static_cast<std::int16_t>(LOWORD(lParam))));
    const int oldWidth = state.viewWidth, oldHeight = state.viewHeight;
    state.viewWidth = width;
    state.viewHeight = std::max(0, static_cast<int>(static_cast<std::int16_t>(HIWORD(lParam))));
    fitWholeRows(hwnd, state);
    // The rows and the room across that the presentation shows follow from it.
    if (state.viewWidth != oldWidth || state.viewHeight != oldHeight) changed(hwnd);
}

}  // namespace

std::optional<ListBoxView> ListBoxView::of(HWND hwnd) {
    const ListBoxState *state = stateOf(hwnd);
    if (state == nullptr) return std::nullopt;
    return ListBoxView(hwnd, *state);
}

int ListBoxView::count() const { return state_->items.size(); }

std::string_view ListBoxView::text(int index) const {
    return contains(index) ? state_->items[index].text : std::string_view();
}

std::uint64_t ListBoxView::revision() const { return state_->items.revision(); }

int ListBoxView::selection() const { return state_->selection; }

int ListBoxView::caret() const { return caretOf(*state_); }

bool ListBoxView::focused() const { return GetFocus() == hwnd_; }

int ListBoxView::topIndex() const { return state_->topIndex; }

int ListBoxView::itemHeight() const { return state_->itemHeight; }

int ListBoxView::visibleRows() const { return rowsOf(hwnd_, *state_); }

int ListBoxView::topIndexShowing(int index) const { return topShowing(state_->topIndex, visibleRows(), index); }

PixelRect ListBoxView::itemRect(int index, int top) const {
    return PixelRect{0, (index - top) * state_->itemHeight, viewWidth(), state_->itemHeight};
}

int ListBoxView::itemAt(int x, int y) const { return itemAtPoint(hwnd_, *state_, x, y); }

int ListBoxView::viewWidth() const { return viewWidthOf(hwnd_, *state_); }

int ListBoxView::viewHeight() const { return viewHeightOf(hwnd_, *state_); }

int ListBoxView::createdHeight() const { return state_->requestedHeight; }

int ListBoxView::horizontalOffset() const { return offsetOf(hwnd_, *state_); }

int ListBoxView::scrollWidth() const { return scrollWidthOf(hwnd_, *state_); }

int ListBoxView::maxHorizontalOffset() const { return maxOffsetOf(hwnd_, *state_); }

bool ListBoxView::useTabStops() const { return state_->useTabStops; }

int ListBoxView::nextTabPosition(int x, int baseUnitX) const {
    const std::vector<int> &stops = state_->tabStops;
    auto toPixels = [baseUnitX](int units) { return units * baseUnitX / 4; };
    if (stops.empty()) {
        const int spacing = std::max(1, toPixels(defaultTabSpacing));
        return (x / spacing + 1) * spacing;
    }
    for (int stop : stops)
        if (toPixels(stop) > x) return toPixels(stop);
    const int last = toPixels(stops.back());
    const int previous = stops.size() > 1 ? toPixels(stops[stops.size() - 2]) : 0;
    const int spacing = std::max(1, last - previous);
    return last + ((x - last) / spacing + 1) * spacing;
}

bool isListBox(HWND hwnd) { return stateOf(hwnd) != nullptr; }

int visibleRows(HWND hwnd) {
    const ListBoxState *state = stateOf(hwnd);
    return state != nullptr ? rowsOf(hwnd, *state) : 1;
}

LRESULT CALLBACK ListBoxWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        listBoxCreate(hwnd);
        return 0;
    }
    ListBoxState *state = stateOf(hwnd);
    if (state == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);

    switch (message) {
    case LB_ADDSTRING: return listBoxAddString(hwnd, *state, textFrom(lParam));
    case LB_INSERTSTRING: return listBoxInsertString(hwnd, *state, indexFrom(wParam), textFrom(lParam));
    case LB_DELETESTRING: return listBoxDeleteString(hwnd, *state, indexFrom(wParam));
    case LB_RESETCONTENT: listBoxReset(hwnd, *state); return 0;
    case LB_GETCOUNT: return state->items.size();
    case LB_GETTEXT: return listBoxGetText(*state, indexFrom(wParam), reinterpret_cast<char *>(lParam));
    case LB_GETTEXTLEN:
        return state->items.contains(indexFrom(wParam))
                   ? static_cast<LRESULT>(state->items[indexFrom(wParam)].text.size())
                   : LB_ERR;
    case LB_SETITEMDATA:
        if (!state->items.contains(indexFrom(wParam))) return LB_ERR;
        state->items.setData(indexFrom(wParam), static_cast<std::uint32_t>(lParam));
        return LB_OKAY;
    case LB_GETITEMDATA:
        if (!state->items.contains(indexFrom(wParam))) return LB_ERR;
        return static_cast<LRESULT>(state->items[indexFrom(wParam)].data);
    case LB_SETCURSEL: return listBoxSetSelection(hwnd, *state, indexFrom(wParam));
    case LB_GETCURSEL: return state->selection;
    case LB_SELECTSTRING: return listBoxSelectString(hwnd, *state, indexFrom(wParam), textFrom(lParam));
    case LB_FINDSTRING: {
        if (lParam == 0) return LB_ERR;
        const int found = state->items.findPrefix(indexFrom(wParam), textFrom(lParam));
        return found >= 0 ? found : LB_ERR;
    }
    case LB_FINDSTRINGEXACT: {
        if (lParam == 0) return LB_ERR;
        const int found = state->items.findExact(indexFrom(wParam), textFrom(lParam));
        return found >= 0 ? found : LB_ERR;
    }
    case LB_GETCARETINDEX: return caretOf(*state);
    case LB_SETCARETINDEX: return listBoxSetCaret(hwnd, *state, indexFrom(wParam), LOWORD(lParam) != 0);
    case LB_GETANCHORINDEX: return state->anchor;
    case LB_SETANCHORINDEX:
        if (!state->items.contains(indexFrom(wParam))) return LB_ERR;
        state->anchor = indexFrom(wParam);
        return LB_OKAY;
    case LB_GETTOPINDEX: return state->topIndex;
    case LB_SETTOPINDEX:
        if (!state->items.contains(indexFrom(wParam)) && !(state->items.empty() && wParam == 0)) return LB_ERR;
        state->topIndex = indexFrom(wParam);
        changed(hwnd);
        return LB_OKAY;
    case LB_GETITEMHEIGHT: return state->itemHeight;
    case LB_GETITEMRECT: return listBoxGetItemRect(hwnd, *state, indexFrom(wParam), reinterpret_cast<RECT *>(lParam));
    case LB_ITEMFROMPOINT: return listBoxItemFromPoint(hwnd, *state, lParam);
    case LB_SETTABSTOPS:
        return listBoxSetTabStops(hwnd, *state, static_cast<std::int16_t>(wParam),
                                  reinterpret_cast<const std::int16_t *>(lParam));
    case LB_SETHORIZONTALEXTENT:
        state->horizontalExtent = wParam;
        state->horizontalOffset = offsetOf(hwnd, *state);
        changed(hwnd);
        return 0;
    case LB_GETHORIZONTALEXTENT: return state->horizontalExtent;

    case WM_VSCROLL: scrollDown(hwnd, *state, wParam, LOWORD(lParam)); return 0;
    case WM_HSCROLL: scrollAcross(hwnd, *state, wParam, LOWORD(lParam)); return 0;
    case WM_SETFONT:
        DefWindowProc(hwnd, message, wParam, lParam);
        measureFont(hwnd, *state);
        fitWholeRows(hwnd, *state);
        changed(hwnd);
        return 0;
    case WM_SIZE: listBoxSize(hwnd, *state, lParam); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_LBUTTONDOWN: listBoxClick(hwnd, lParam, false); return 0;
    case WM_LBUTTONDBLCLK: listBoxClick(hwnd, lParam, true); return 0;
    case WM_KEYDOWN: listBoxKey(hwnd, *state, wParam); return 0;
    case WM_CHAR: listBoxChar(hwnd, *state, wParam); return 0;
    case WM_SETFOCUS:
        changed(hwnd);
        if (state->notify) notifyParent(hwnd, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        changed(hwnd);
        if (state->notify) notifyParent(hwnd, LBN_KILLFOCUS);
        return 0;
    case WM_NCDESTROY:
        windowOf(hwnd)->control.reset();
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform
