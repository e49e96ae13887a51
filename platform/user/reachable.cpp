#include "user/reachable.h"

#include "user/window_system.h"

namespace platform {

namespace {

// Owner chains are short; the bound only keeps a broken one from looping.
constexpr int maxOwnerDepth = 64;

// A modal dialog whose loop runs and that the user sees.
bool holdsApplication(const Window &w) {
    return w.dialog != nullptr && w.dialog->modal && !w.dialog->ended && !w.destroying && w.isVisible();
}

bool isOrIsOwnedBy(HWND topLevel, HWND owner) {
    int depth = 0;
    for (const Window *w = windowOf(topLevel); w != nullptr && depth < maxOwnerDepth; w = windowOf(w->owner), ++depth)
        if (w->handle == owner) return true;
    return false;
}

}  // namespace

bool userCanReach(HWND window) {
    // A toolkit may deliver input while the window system is being taken down.
    if (!WindowSystem::exists()) return false;
    HWND topLevel = 0;
    for (const Window *w = windowOf(window); w != nullptr; w = w->isChild() ? windowOf(w->parent) : nullptr) {
        if (!w->isVisible() || !w->isEnabled() || w->destroying) return false;
        topLevel = w->handle;
    }
    if (topLevel == 0) return false;
    bool held = false;
    WindowSystem::current().forEachWindow([&](HWND handle, const Window &w) {
        if (!held && holdsApplication(w) && !isOrIsOwnedBy(topLevel, handle)) held = true;
    });
    return !held;
}

}  // namespace platform
