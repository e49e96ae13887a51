/*
 * Picks the role once, at construction, from the platform's window record, while state, menu bar
 * and notice are looked up again at each query.
 */
#include "presentation/qt/accessible_window.h"

#include <QMenuBar>

#include "presentation/qt/top_level_widget.h"

namespace platform::qt {

namespace {

// An owner alone makes a dialog, modal or not; a handle without a record falls back to a plain
// window.
QAccessible::Role roleOf(HWND hwnd) {
    const Window *w = platformWindow(hwnd);
    const bool dialog = w != nullptr && (w->owner != 0 || (w->dialog != nullptr && w->dialog->modal));
    return dialog ? QAccessible::Dialog : QAccessible::Window;
}

}  // namespace

AccessibleWindow::AccessibleWindow(TopLevelWidget *window)
    : AccessibleControl(window, window->hwnd(), roleOf(window->hwnd())) {}

QAccessible::State AccessibleWindow::state() const {
    QAccessible::State state = AccessibleControl::state();
    // Has to come before the lines below, which use the record without a null test.
    if (state.invalid) return state;
    const Window *w = platformWindow(hwnd());
    state.active = widget()->isActiveWindow();
    state.modal = w->dialog != nullptr && w->dialog->modal;
    return state;
}

QList<QAccessibleInterface *> AccessibleWindow::leadingChildren() const {
    const QMenuBar *bar = static_cast<TopLevelWidget *>(widget())->menuBar();
    // isHidden, unlike !isVisible, is not true merely because the window itself is not shown yet.
    if (bar == nullptr || bar->isHidden()) return {};
    return {QAccessible::queryAccessibleInterface(const_cast<QMenuBar *>(bar))};
}

QList<QAccessibleInterface *> AccessibleWindow::trailingChildren() const {
    const NoticeStrip *strip = static_cast<TopLevelWidget *>(widget())->noticeStrip();
    if (strip == nullptr || strip->isHidden()) return {};
    return {QAccessible::queryAccessibleInterface(const_cast<NoticeStrip *>(strip))};
}

}  // namespace platform::qt
