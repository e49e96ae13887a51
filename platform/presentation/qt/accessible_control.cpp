#include "presentation/qt/accessible_control.h"

#include "presentation/qt/text.h"
#include "presentation/qt/window_view.h"
#include "user/window_tree.h"

namespace platform::qt {

namespace {

// Enabled, and so is every window it lies in.  An owner's state is not
// its owned windows': a modal dialog disables its owner only.
bool enabledWithParents(HWND hwnd) {
    for (const Window *w = platformWindow(hwnd); w != nullptr; w = w->isChild() ? platformWindow(w->parent) : nullptr)
        if (!w->isEnabled()) return false;
    return true;
}

}  // namespace

AccessibleControl::AccessibleControl(QWidget *widget, HWND hwnd, QAccessible::Role role)
    : QAccessibleWidget(widget, role), hwnd_(hwnd), role_(role) {}

bool AccessibleControl::isValid() const { return QAccessibleWidget::isValid() && platformWindow(hwnd_) != nullptr; }

QAccessibleInterface *AccessibleControl::parent() const {
    if (!isValid()) return nullptr;
    // The client area of a top-level window is no node: a child's parent is
    // the nearest widget that shows a window.
    if (!widget()->isWindow())
        for (QWidget *up = widget()->parentWidget(); up != nullptr; up = up->parentWidget())
            if (dynamic_cast<WindowView *>(up) != nullptr) return QAccessible::queryAccessibleInterface(up);
    return QAccessibleWidget::parent();
}

QList<QAccessibleInterface *> AccessibleControl::children() const {
    QList<QAccessibleInterface *> found = leadingChildren();
    const Window *w = platformWindow(hwnd_);
    auto *view = dynamic_cast<WindowView *>(widget());
    if (w == nullptr || view == nullptr) return found;
    for (HWND child : w->children)
        if (QAccessibleInterface *iface = interfaceOfChild(view->clientArea(), child)) found.append(iface);
    found.append(trailingChildren());
    return found;
}

int AccessibleControl::childCount() const { return static_cast<int>(children().size()); }

QAccessibleInterface *AccessibleControl::child(int index) const {
    const QList<QAccessibleInterface *> all = children();
    return index >= 0 && index < all.size() ? all[index] : nullptr;
}

int AccessibleControl::indexOfChild(const QAccessibleInterface *child) const {
    return static_cast<int>(children().indexOf(child));
}

QAccessibleInterface *AccessibleControl::childAt(int x, int y) const {
    // The first in creation order: the top of the platform's order, so a
    // control wins over the group box drawn around it.
    for (QAccessibleInterface *child : children())
        if (!child->state().invisible && child->rect().contains(x, y)) return child;
    return nullptr;
}

QAccessibleInterface *AccessibleControl::focusChild() const {
    const HWND focus = GetFocus();
    for (QAccessibleInterface *child : children()) {
        auto *control = dynamic_cast<AccessibleControl *>(child);
        if (control == nullptr || !isInside(focus, control->hwnd())) continue;
        QAccessibleInterface *deeper = control->focusChild();
        return deeper != nullptr ? deeper : control;
    }
    return nullptr;
}

QString AccessibleControl::name() const {
    const Window *w = platformWindow(hwnd_);
    return w != nullptr ? shownQtText(w->text) : QString();
}

QString AccessibleControl::text(QAccessible::Text t) const {
    if (!isValid()) return {};
    switch (t) {
    case QAccessible::Name: return name();
    case QAccessible::Accelerator: return shortcut();
    default: return {};
    }
}

QAccessible::State AccessibleControl::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.invisible = !isShowing(hwnd_);
    state.disabled = !enabledWithParents(hwnd_);
    state.focused = hasPlatformFocus(hwnd_);
    return state;
}

void *AccessibleControl::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ActionInterface)
        return actionNames().isEmpty() ? nullptr : static_cast<QAccessibleActionInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void AccessibleControl::catchUp(bool tell) {
    if (!isValid()) return;
    const QString now = name();
    if (now != announcedName_) {
        announcedName_ = now;
        if (tell) announce(QAccessible::NameChanged);
    }
    const bool disabled = state().disabled;
    if (disabled != announcedDisabled_) {
        announcedDisabled_ = disabled;
        QAccessible::State changed;
        changed.disabled = true;
        if (tell) announceState(changed);
    }
}

void AccessibleControl::announce(QAccessible::Event type) {
    QAccessibleEvent event(this, type);
    QAccessible::updateAccessibility(&event);
}

void AccessibleControl::announceState(QAccessible::State changed) {
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

QAccessibleInterface *interfaceOfChild(QWidget *area, HWND hwnd) {
    if (area == nullptr) return nullptr;
    for (QObject *object : area->children()) {
        if (!object->isWidgetType()) continue;
        auto *view = dynamic_cast<WindowView *>(static_cast<QWidget *>(object));
        if (view != nullptr && view->hwnd() == hwnd) return QAccessible::queryAccessibleInterface(view->widget());
    }
    return nullptr;
}

}  // namespace platform::qt
