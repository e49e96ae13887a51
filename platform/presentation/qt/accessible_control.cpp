/*
 * Builds the accessibility tree on demand from the window tree. The child list is made anew for
 * each question, and count, index, hit test and focus search all go through it, so they agree on
 * order and membership. Moving between a window and an interface goes through interfaceOfChild,
 * which finds the widget showing the window. Nothing about the tree is stored; only the name and
 * disabled state last noted are kept, and catchUp compares them with the present ones to decide
 * which events to send.
 */
#include "presentation/qt/accessible_control.h"

#include "controls/control_kind.h"
#include "presentation/qt/accessible_layout.h"
#include "presentation/qt/text.h"
#include "presentation/qt/window_view.h"
#include "user/window_tree.h"

namespace platform::qt {

namespace {

// Enabled, and so is every window it lies in.  An owner's state is not
// its owned windows': a modal dialog disables its owner only.
bool enabledWithParents(HWND hwnd) {
    // The climb ends after the first window that is not a child. For a button in a dialog it tests
    // the button, then the dialog, and never the dialog's owner. A handle with no window would
    // count as enabled, so state() checks isValid() first.
    for (const Window *w = platformWindow(hwnd); w != nullptr; w = w->isChild() ? platformWindow(w->parent) : nullptr)
        if (!w->isEnabled()) return false;
    return true;
}

bool isTitledGroup(HWND hwnd) {
    const Window *w = platformWindow(hwnd);
    return w != nullptr && controlKind(hwnd) == ControlKind::GroupBox && !w->text.empty();
}

}  // namespace

AccessibleControl::AccessibleControl(QWidget *widget, HWND hwnd, QAccessible::Role role)
    : QAccessibleWidget(widget, role), hwnd_(hwnd), role_(role) {}

bool AccessibleControl::isValid() const { return QAccessibleWidget::isValid() && platformWindow(hwnd_) != nullptr; }

QAccessibleInterface *AccessibleControl::parent() const {
    if (!isValid()) return nullptr;
    // A widget that is a window of its own skips the search and takes the parent Qt gives it.
    if (!widget()->isWindow()) {
        // A control that lies in a group box is the group's.
        if (const HWND group = enclosingGroup(hwnd_); group != 0)
            if (QAccessibleInterface *holder = sibling(group)) return holder;
        // The client area of a top-level window is no node: a child's parent
        // is the nearest widget that shows a window.
        for (QWidget *up = widget()->parentWidget(); up != nullptr; up = up->parentWidget())
            if (dynamic_cast<WindowView *>(up) != nullptr) return QAccessible::queryAccessibleInterface(up);
    }
    return QAccessibleWidget::parent();
}

QAccessibleInterface *AccessibleControl::sibling(HWND hwnd) const {
    return widget()->isWindow() ? nullptr : interfaceOfChild(widget()->parentWidget(), hwnd);
}

QList<QAccessibleInterface *> AccessibleControl::children() const {
    // Leading children come first and trailing ones last, so a leading child shifts the index of
    // each child window: with one of them, the first child window has index 1. A window whose
    // widget is not found is left out, not counted as a gap.
    QList<QAccessibleInterface *> found = leadingChildren();
    const Window *w = platformWindow(hwnd_);
    if (w == nullptr) return found;
    if (controlKind(hwnd_) == ControlKind::GroupBox) {
        // The widgets of a group's members lie beside the group box's widget, not inside it, so
        // they are looked up as siblings and the members are asked of the group's parent window.
        for (HWND member : groupMembers(w->parent, hwnd_))
            if (QAccessibleInterface *iface = sibling(member)) found.append(iface);
    } else if (auto *view = dynamic_cast<WindowView *>(widget())) {
        for (HWND child : groupMembers(hwnd_, 0))
            if (QAccessibleInterface *iface = interfaceOfChild(view->clientArea(), child)) found.append(iface);
    }
    found.append(trailingChildren());
    return found;
}

int AccessibleControl::childCount() const { return static_cast<int>(children().size()); }

QAccessibleInterface *AccessibleControl::child(int index) const {
    const QList<QAccessibleInterface *> all = children();
    return index >= 0 && index < all.size() ? all[index] : nullptr;
}

int AccessibleControl::indexOfChild(const QAccessibleInterface *child) const {
    // Gives -1 for an interface that is not among the children.
    return static_cast<int>(children().indexOf(child));
}

QAccessibleInterface *AccessibleControl::childAt(int x, int y) const {
    // The first in creation order: the top of the platform's order.  (A
    // control in a group box is the group's child, found through it.)
    for (QAccessibleInterface *child : children())
        if (!child->state().invisible && child->rect().contains(x, y)) return child;
    return nullptr;
}

QAccessibleInterface *AccessibleControl::focusChild() const {
    const HWND focus = GetFocus();
    for (QAccessibleInterface *child : children()) {
        auto *control = dynamic_cast<AccessibleControl *>(child);
        if (control == nullptr) continue;
        // The search goes down as far as it can. When the focus is on this child itself, nothing
        // deeper is found and the child is the answer; when it is further in, the recursive call
        // returns the inner control.
        if (isInside(focus, control->hwnd())) {
            QAccessibleInterface *deeper = control->focusChild();
            return deeper != nullptr ? deeper : control;
        }
        // A group box takes no focus; one of its members may have it.
        if (controlKind(control->hwnd()) == ControlKind::GroupBox)
            if (QAccessibleInterface *deeper = control->focusChild()) return deeper;
    }
    return nullptr;
}

QList<QPair<QAccessibleInterface *, QAccessible::Relation>> AccessibleControl::relations(
    QAccessible::Relation match) const {
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> found;
    const Window *w = platformWindow(hwnd_);
    // Relations join windows with the same parent, so a top-level window has none.
    if (!isValid() || w == nullptr || !w->isChild()) return found;
    const auto add = [&](HWND other, QAccessible::Relation relation) {
        QAccessibleInterface *iface = sibling(other);
        if (iface != nullptr && !found.contains(qMakePair(iface, relation))) found.append(qMakePair(iface, relation));
    };
    // Labelled by: a list by its caption first (a screen reader reads the
    // first), then by the titled group box it lies in, as a control in a
    // group box is.
    if (match & QAccessible::Label) {
        if (controlKind(hwnd_) == ControlKind::ListBox)
            if (const HWND caption = listCaption(hwnd_); caption != 0) add(caption, QAccessible::Label);
        if (const HWND group = enclosingGroup(hwnd_); isTitledGroup(group)) add(group, QAccessible::Label);
    }
    // Labels: the lists it captions; a titled group box, what lies in it.
    if (match & QAccessible::Labelled) {
        // Asks each list for its caption, the same question the list's own Label relation asks, so
        // the two ends of the relation match.
        for (HWND other : siblingsInTabOrder())
            if (controlKind(other) == ControlKind::ListBox && listCaption(other) == hwnd_)
                add(other, QAccessible::Labelled);
        if (isTitledGroup(hwnd_))
            for (HWND member : groupMembers(w->parent, hwnd_)) add(member, QAccessible::Labelled);
    }
    return found;
}

std::vector<HWND> AccessibleControl::siblingsInTabOrder() const {
    const Window *w = platformWindow(hwnd_);
    const Window *parent = w != nullptr && w->isChild() ? platformWindow(w->parent) : nullptr;
    return parent != nullptr ? parent->children : std::vector<HWND>{};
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
    // Without an action the interface is withheld, so a control that does nothing is not offered
    // as one that can be operated.
    if (type == QAccessible::ActionInterface)
        return actionNames().isEmpty() ? nullptr : static_cast<QAccessibleActionInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void AccessibleControl::catchUp(bool tell) {
    if (!isValid()) return;
    const QString now = name();
    if (now != announcedName_) {
        // Noted before the event goes out, so a catchUp reached while the event is handled finds
        // nothing new. It is noted even when not telling, which sets the starting point for later
        // calls.
        announcedName_ = now;
        if (tell) announce(QAccessible::NameChanged);
    }
    // This takes in the windows around the control, so disabling a dialog changes the answer for
    // its controls too; each tells it when its own catchUp runs. A control that starts out
    // disabled differs from the initial false, and catchUp(false) absorbs that without an event.
    const bool disabled = state().disabled;
    if (disabled != announcedDisabled_) {
        announcedDisabled_ = disabled;
        QAccessible::State changed;
        // Marks the bit as changed, for enabling as much as for disabling.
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
        // Only direct children of the area are looked at, and children that are not widgets are
        // passed over before the cast to QWidget.
        if (!object->isWidgetType()) continue;
        auto *view = dynamic_cast<WindowView *>(static_cast<QWidget *>(object));
        if (view != nullptr && view->hwnd() == hwnd) return QAccessible::queryAccessibleInterface(view->widget());
    }
    return nullptr;
}

}  // namespace platform::qt
