// The list box: a sorted or unsorted list of texts with one 32-bit datum
// each, a single selection, tab stops and a horizontal extent.
#include "controls/listbox.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "controls/notify.h"
#include "user/create_window.h"
#include "user/window_system.h"

namespace platform {

namespace {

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

void scrollIntoView(HWND hwnd, ListBoxState &state) {
    if (state.selection < 0) return;
    const int rows = visibleRows(hwnd);
    if (state.selection < state.topIndex)
        state.topIndex = state.selection;
    else if (state.selection >= state.topIndex + rows)
        state.topIndex = state.selection - rows + 1;
}

void clampTopIndex(ListBoxState &state) {
    state.topIndex = std::clamp(state.topIndex, 0, std::max(0, state.items.size() - 1));
}

// The window's height for whole rows, from the height it was created with.
// What is not rows (frame, scroll bars) is the window's height less the rows'
// part that WM_SIZE reported; with no report yet, nothing.
void fitWholeRows(HWND hwnd, ListBoxState &state) {
    Window *w = windowOf(hwnd);
    if (w == nullptr || !state.integralHeight) return;
    const int frame = state.viewHeight >= 0 ? std::max(0, w->rect.height - state.viewHeight) : 0;
    const int rows = state.requestedHeight - frame;
    // Less than one row: the list keeps the height it was given.
    const int height = rows < state.itemHeight ? state.requestedHeight : state.requestedHeight - rows % state.itemHeight;
    if (height == w->rect.height) return;
    w->rect.height = height;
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
    state->requestedHeight = w->rect.height;
    state->itemHeight = std::max(1, WindowSystem::current().presentation().metrics(w->font).height);
    ListBoxState &created = *state;
    w->control = std::move(state);
    fitWholeRows(hwnd, created);
}

// A list at its most items: the parent hears of it, and so does the user,
// since the lines past them are left out.
static_assert(ListBoxState::maxItems == 32767, "the notice below gives the number");

LRESULT listFull(HWND hwnd) {
    notifyParent(hwnd, static_cast<WORD>(LBN_ERRSPACE));
    WindowSystem::current().setNotice("A list holds at most 32,767 lines: the lines past them are left out.");
    return LB_ERRSPACE;
}

LRESULT listBoxAddString(HWND hwnd, ListBoxState &state, const char *text) {
    if (text == nullptr) return LB_ERR;
    if (state.items.size() >= ListBoxState::maxItems) return listFull(hwnd);
    const int index = state.sorted ? state.items.insertSorted(text) : state.items.insertAt(-1, text);
    if (state.selection >= index) ++state.selection;
    changed(hwnd);
    return index;
}

LRESULT listBoxInsertString(HWND hwnd, ListBoxState &state, int index, const char *text) {
    if (text == nullptr || index < -1 || index > state.items.size()) return LB_ERR;
    if (state.items.size() >= ListBoxState::maxItems) return listFull(hwnd);
    // Inserting at a position does not sort, even in a sorted list.
    const int at = state.items.insertAt(index, text);
    if (state.selection >= at) ++state.selection;
    changed(hwnd);
    return at;
}

LRESULT listBoxDeleteString(HWND hwnd, ListBoxState &state, int index) {
    if (!state.items.contains(index)) return LB_ERR;
    state.items.erase(index);
    if (state.selection == index)
        state.selection = LB_ERR;
    else if (state.selection > index)
        --state.selection;
    clampTopIndex(state);
    changed(hwnd);
    return state.items.size();
}

void listBoxReset(HWND hwnd, ListBoxState &state) {
    state.items.clear();
    state.selection = LB_ERR;
    state.topIndex = 0;
    changed(hwnd);
}

LRESULT listBoxGetText(const ListBoxState &state, int index, char *buffer) {
    if (!state.items.contains(index) || buffer == nullptr) return LB_ERR;
    const std::string_view text = state.items[index].text;
    std::memcpy(buffer, text.data(), text.size() + 1);  // the NUL after it too
    return static_cast<LRESULT>(text.size());
}

LRESULT listBoxSetSelection(HWND hwnd, ListBoxState &state, int index) {
    if (!state.items.contains(index)) {
        if (state.selection != LB_ERR) {
            state.selection = LB_ERR;
            changed(hwnd);
        }
        return LB_ERR;  // also for -1, which clears the selection
    }
    state.selection = index;
    scrollIntoView(hwnd, state);
    changed(hwnd);
    return index;
}

LRESULT listBoxSelectString(HWND hwnd, ListBoxState &state, int start, const char *text) {
    if (text == nullptr) return LB_ERR;
    const int found = state.items.findPrefix(start, text);
    if (found < 0) return LB_ERR;  // the selection stays as it was
    return listBoxSetSelection(hwnd, state, found);
}

LRESULT listBoxSetTabStops(HWND hwnd, ListBoxState &state, int count, const std::int16_t *stops) {
    if (count < 0 || (count > 0 && stops == nullptr)) return FALSE;
    state.tabStops.clear();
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

// The user picks an item: the selection moves and, if it changed, the parent hears of it.
void listBoxUserSelect(HWND hwnd, ListBoxState &state, int index) {
    if (state.items.empty()) return;
    index = std::clamp(index, 0, state.items.size() - 1);
    const bool moved = index != state.selection;
    listBoxSetSelection(hwnd, state, index);
    if (moved && state.notify) notifyParent(hwnd, LBN_SELCHANGE);
}

void listBoxClick(HWND hwnd, LPARAM lParam, bool doubleClick) {
    SetFocus(hwnd);
    ListBoxState *state = stateOf(hwnd);  // the focus change may have run the parent's code
    if (state == nullptr) return;
    const int y = static_cast<std::int16_t>(HIWORD(lParam));
    if (y < 0) return;
    const int index = state->topIndex + y / state->itemHeight;
    if (!state->items.contains(index)) return;
    listBoxUserSelect(hwnd, *state, index);
    if (doubleClick && (state = stateOf(hwnd)) != nullptr && state->notify) notifyParent(hwnd, LBN_DBLCLK);
}

void listBoxKey(HWND hwnd, ListBoxState &state, WPARAM key) {
    const int rows = visibleRows(hwnd);
    const int current = state.selection;
    switch (key) {
    case VK_UP: listBoxUserSelect(hwnd, state, current < 0 ? 0 : current - 1); break;
    case VK_DOWN: listBoxUserSelect(hwnd, state, current < 0 ? 0 : current + 1); break;
    case VK_PRIOR: listBoxUserSelect(hwnd, state, current < 0 ? 0 : current - std::max(1, rows - 1)); break;
    case VK_NEXT: listBoxUserSelect(hwnd, state, current < 0 ? 0 : current + std::max(1, rows - 1)); break;
    case VK_HOME: listBoxUserSelect(hwnd, state, 0); break;
    case VK_END: listBoxUserSelect(hwnd, state, state.items.size() - 1); break;
    default: break;
    }
}

// A typed character selects the next item that begins with it.
void listBoxChar(HWND hwnd, ListBoxState &state, WPARAM character) {
    if (character < 0x20 || character > 0x7E) return;
    const char prefix[2] = {static_cast<char>(character), '\0'};
    const int found = state.items.findPrefix(state.selection, prefix);
    if (found >= 0) listBoxUserSelect(hwnd, state, found);
}

}  // namespace

const ListBoxState *listBoxState(HWND hwnd) { return stateOf(hwnd); }

int visibleRows(HWND hwnd) {
    const Window *w = windowOf(hwnd);
    const ListBoxState *state = stateOf(hwnd);
    if (w == nullptr || state == nullptr) return 1;
    const int height = state->viewHeight >= 0 ? state->viewHeight : w->rect.height;
    return std::max(1, height / state->itemHeight);
}

int nextTabPosition(const ListBoxState &state, int x, int baseUnitX) {
    auto toPixels = [baseUnitX](int units) { return units * baseUnitX / 4; };
    if (state.tabStops.empty()) {
        const int spacing = std::max(1, toPixels(defaultTabSpacing));
        return (x / spacing + 1) * spacing;
    }
    for (int stop : state.tabStops)
        if (toPixels(stop) > x) return toPixels(stop);
    const int last = toPixels(state.tabStops.back());
    const int previous = state.tabStops.size() > 1 ? toPixels(state.tabStops[state.tabStops.size() - 2]) : 0;
    const int spacing = std::max(1, last - previous);
    return last + ((x - last) / spacing + 1) * spacing;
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
    case LB_GETTOPINDEX: return state->topIndex;
    case LB_SETTOPINDEX:
        if (!state->items.contains(indexFrom(wParam)) && !(state->items.empty() && wParam == 0)) return LB_ERR;
        state->topIndex = indexFrom(wParam);
        changed(hwnd);
        return LB_OKAY;
    case LB_SETTABSTOPS:
        return listBoxSetTabStops(hwnd, *state, static_cast<std::int16_t>(wParam),
                                  reinterpret_cast<const std::int16_t *>(lParam));
    case LB_SETHORIZONTALEXTENT:
        state->horizontalExtent = wParam;
        changed(hwnd);
        return 0;
    case LB_GETHORIZONTALEXTENT: return state->horizontalExtent;

    case WM_SETFONT:
        DefWindowProc(hwnd, message, wParam, lParam);
        state->itemHeight = std::max(1, WindowSystem::current().presentation().metrics(windowOf(hwnd)->font).height);
        fitWholeRows(hwnd, *state);
        changed(hwnd);
        return 0;
    case WM_SIZE:
        state->viewHeight = std::max(0, static_cast<int>(static_cast<std::int16_t>(HIWORD(lParam))));
        fitWholeRows(hwnd, *state);
        return 0;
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
