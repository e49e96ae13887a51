#include "user/window_tree.h"

#include "user/window_system.h"

namespace platform {

bool isShowing(HWND handle) {
    for (const Window *w = windowOf(handle); w != nullptr; w = w->isChild() ? windowOf(w->parent) : nullptr)
        if (!w->isVisible()) return false;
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
    // Called for every message a dialog sends its items: one look-up of the
    // window system, not one per child.
    const WindowSystem &system = WindowSystem::current();
    const Window *p = system.window(parent);
    if (p == nullptr) return 0;
    for (HWND child : p->children) {
        const Window *c = system.window(child);
        if (c != nullptr && c->id == id) return child;
    }
    return 0;
}

}  // namespace platform
