/*
 * Answers questions about a window's place by following parent handles upwards; each walk ends at
 * a window that is not a child, so owners are not counted as parents.
 */
#include "user/window_tree.h"

#include <algorithm>

#include "user/window_system.h"

namespace platform {

bool isShowing(HWND handle) {
    for (const Window *w = windowOf(handle); w != nullptr; w = w->isChild() ? windowOf(w->parent) : nullptr)
        if (!w->isVisible()) return false;
    // An unknown handle skips the loop, so without this check it would count as showing.
    return windowOf(handle) != nullptr;
}

HWND topLevelOf(HWND handle) {
    const Window *w = windowOf(handle);
    while (w != nullptr && w->isChild()) {
        const Window *parent = windowOf(w->parent);
        if (parent == nullptr) break;
        w = parent;
    }
    return w != nullptr ? w->handle : 0;
}

bool isInside(HWND handle, HWND ancestor) {
    for (const Window *w = windowOf(handle); w != nullptr; w = w->isChild() ? windowOf(w->parent) : nullptr)
        if (w->handle == ancestor) return true;
    return false;
}

HWND childWithId(HWND parent, int id) {
    // Called for every message a dialog sends its items: the IDs lie
    // together, so the search reads no child window.
    const Window *p = windowOf(parent);
    if (p == nullptr) return 0;
    const auto at = std::find(p->childIds.begin(), p->childIds.end(), id);
    // Both lists run in step: an ID at index 2 belongs to children[2]. With duplicate IDs, the
    // first wins.
    return at != p->childIds.end() ? p->children[static_cast<std::size_t>(at - p->childIds.begin())] : 0;
}

}  // namespace platform
