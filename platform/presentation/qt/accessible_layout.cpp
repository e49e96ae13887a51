/*
 * Works out from window rectangles alone which group box frames a control, what labels a list and
 * which statics head its columns. The other queries are built on enclosingGroup: two windows count
 * as being in the same group when it gives the same answer for both. listCaption and
 * columnHeadings both start from the candidates that staticsAbove gathers, then pick by the gap to
 * the list. Nothing is cached, so each call reads the windows as they lie at that moment.
 */
#include "presentation/qt/accessible_layout.h"

#include <algorithm>
#include <limits>

#include "controls/control_kind.h"
#include "controls/listbox.h"
#include "presentation/qt/window_view.h"

namespace platform::qt {

namespace {

// Shared edges count as inside, so a rectangle encloses itself. The tie rule in enclosingGroup
// depends on this.
bool encloses(const PixelRect &outer, const PixelRect &inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

// Spans that merely touch do not overlap: x 0 with width 10 and a neighbour starting at x 10 fail
// the test 10 < 10.
bool overlapsAcross(const PixelRect &a, const PixelRect &b) { return a.x < b.x + b.width && b.x < a.x + a.width; }
bool overlapsDown(const PixelRect &a, const PixelRect &b) { return a.y < b.y + b.height && b.y < a.y + a.height; }

const std::vector<HWND> &siblingsOf(const Window &w) {
    // The empty vector is static because the function returns a reference, which must outlive the
    // call when there is no parent.
    static const std::vector<HWND> none;
    const Window *parent = platformWindow(w.parent);
    return w.isChild() && parent != nullptr ? parent->children : none;
}

// The statics that could label or head `list`: with text, above it, over
// part of its width, in the same group box.  The gap below each is
// returned with it.
std::vector<std::pair<const Window *, int>> staticsAbove(const Window &list) {
    std::vector<std::pair<const Window *, int>> found;
    const HWND group = enclosingGroup(list.handle);
    for (HWND sibling : siblingsOf(list)) {
        const Window *s = platformWindow(sibling);
        if (s == nullptr || controlKind(sibling) != ControlKind::StaticText || s->text.empty()) continue;
        // A list at y 50 under a static at y 30, 16 high, has a gap of 4. A negative gap means the
        // static reaches below the list's top edge, so it is not above it.
        const int gap = list.rect.y - (s->rect.y + s->rect.height);
        if (gap < 0 || !overlapsAcross(s->rect, list.rect) || enclosingGroup(sibling) != group) continue;
        found.emplace_back(s, gap);
    }
    return found;
}

// Where a member stands in its group's order: its own place in the tab
// order, or for a group box the first of its own and its members'.
std::size_t placeOf(HWND member, const std::vector<HWND> &siblings) {
    std::size_t place = static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), member) - siblings.begin());
    if (controlKind(member) != ControlKind::GroupBox) return place;
    // Climbs from each earlier sibling through its enclosing boxes, so members of nested boxes
    // count too. With siblings button, label, box and the button inside the box, the box has place
    // 2 but 0 is returned. The climb ends because each step leads to an enclosing box or, between
    // equal rectangles, to a later one.
    for (std::size_t i = 0; i < place; ++i) {
        HWND up = enclosingGroup(siblings[i]);
        while (up != 0 && up != member) up = enclosingGroup(up);
        if (up == member) return i;
    }
    return place;
}

}  // namespace

HWND enclosingGroup(HWND hwnd) {
    const Window *w = platformWindow(hwnd);
    if (w == nullptr) return 0;
    const Window *group = nullptr;
    bool before = true;  // the sibling was made before `hwnd`
    for (HWND sibling : siblingsOf(*w)) {
        if (sibling == hwnd) {
            before = false;
            continue;
        }
        const Window *s = platformWindow(sibling);
        if (s == nullptr || controlKind(sibling) != ControlKind::GroupBox || !encloses(s->rect, w->rect)) continue;
        // Of two windows with one rectangle, the later holds the earlier, so
        // that no two group boxes hold each other.
        if (before && encloses(w->rect, s->rect)) continue;
        // The smallest area wins, so the innermost box is chosen: 80 by 40 (3200) beats 200 by 100
        // (20000).
        if (group == nullptr || s->rect.width * s->rect.height < group->rect.width * group->rect.height) group = s;
    }
    return group != nullptr ? group->handle : 0;
}

std::vector<HWND> groupMembers(HWND parent, HWND group) {
    const Window *p = platformWindow(parent);
    if (p == nullptr) return {};
    // With children edit, button, box and the edit inside the box, group 0 gets the box at place 0
    // and the button at 1, so the box comes first although it was made last.
    std::vector<std::pair<std::size_t, HWND>> placed;
    for (HWND child : p->children)
        if (enclosingGroup(child) == group) placed.emplace_back(placeOf(child, p->children), child);
    std::stable_sort(placed.begin(), placed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<HWND> members;
    members.reserve(placed.size());
    for (const auto &[place, member] : placed) members.push_back(member);
    return members;
}

HWND listCaption(HWND list) {
    const Window *w = platformWindow(list);
    if (w == nullptr) return 0;
    const HWND group = enclosingGroup(list);
    const Window *g = platformWindow(group);
    if (g != nullptr && !g->text.empty()) {
        const auto &siblings = siblingsOf(*w);
        // The list itself is among its siblings, so a count of 1 means it is alone. A list in a
        // box nested within this one has another enclosing group and is not counted.
        const auto lists = std::count_if(siblings.begin(), siblings.end(), [&](HWND sibling) {
            return controlKind(sibling) == ControlKind::ListBox && enclosingGroup(sibling) == group;
        });
        if (lists == 1) return group;
    }
    HWND caption = 0;
    // Starting at the maximum lets the first candidate in; the strict comparison then keeps the
    // earlier sibling when two gaps are equal.
    int nearest = std::numeric_limits<int>::max();
    for (const auto &[s, gap] : staticsAbove(*w))
        if (gap < nearest) {
            nearest = gap;
            caption = s->handle;
        }
    return caption;
}

std::vector<HWND> columnHeadings(HWND list) {
    const Window *w = platformWindow(list);
    const std::optional<ListBoxView> view = ListBoxView::of(list);
    if (w == nullptr || !view || !view->useTabStops()) return {};
    const auto above = staticsAbove(*w);
    // The nearest static fixes the line, and others join it if they overlap it vertically. Statics
    // at y 30 and y 32, both 16 high, share a line; one at y 10 does not join them.
    const auto nearest = std::min_element(above.begin(), above.end(),
                                          [](const auto &a, const auto &b) { return a.second < b.second; });
    if (nearest == above.end()) return {};
    std::vector<const Window *> line;
    for (const auto &[s, gap] : above)
        if (overlapsDown(s->rect, nearest->first->rect)) line.push_back(s);
    // A lone static is no row of headings; listCaption may still take it as the label.
    if (line.size() < 2) return {};
    // Sibling order need not run from left to right, but a heading's position here is used as its
    // column number.
    std::sort(line.begin(), line.end(), [](const Window *a, const Window *b) { return a->rect.x < b->rect.x; });
    std::vector<HWND> headings;
    for (const Window *s : line) headings.push_back(s->handle);
    return headings;
}

}  // namespace platform::qt
