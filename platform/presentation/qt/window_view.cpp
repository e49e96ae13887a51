/*
 * Ties a widget to its window by handle: each helper looks the window up afresh, so a handle that
 * has outlived its window yields null instead of a stale pointer.
 */
#include "presentation/qt/window_view.h"

#include "user/window_system.h"

namespace platform::qt {

void WindowView::place() {
    const Window *w = platformWindow(hwnd_);
    if (w == nullptr) return;
    widget()->setGeometry(w->rect.x, w->rect.y, w->rect.width, w->rect.height);
}

const Window *platformWindow(HWND hwnd) {
    return WindowSystem::exists() ? WindowSystem::current().window(hwnd) : nullptr;
}

// GetFocus() returns 0 when no window has the focus, so without the first test a zero handle would
// count as focused.
bool hasPlatformFocus(HWND hwnd) { return hwnd != 0 && GetFocus() == hwnd; }

void initPlatformStyle(QStyleOption &option, const QWidget *widget, HWND hwnd) {
    option.initFrom(widget);
    const Window *w = platformWindow(hwnd);
    // A window that is gone is drawn disabled.
    const bool enabled = w != nullptr && w->isEnabled();
    option.state.setFlag(QStyle::State_Enabled, enabled);
    option.palette.setCurrentColorGroup(enabled ? QPalette::Active : QPalette::Disabled);
    const bool focused = hasPlatformFocus(hwnd);
    option.state.setFlag(QStyle::State_HasFocus, focused);
    // Styles that hide focus until the keyboard is used would hide the
    // focus the platform shows.
    option.state.setFlag(QStyle::State_KeyboardFocusChange, focused);
}

}  // namespace platform::qt
