/*
 * Answers for one whole line of a list box, known by its index and shown as a table cell. Text,
 * rectangle and state are read from the live widget and its ListBoxView at each call, without
 * regard to columns. The list's AccessibleList is needed just for selecting, which it does by
 * posted input. After the widget or the line has gone, the item reports itself invalid and gives
 * empty answers.
 */
#include "presentation/qt/accessible_list_item.h"

#include "controls/listbox.h"
#include "presentation/qt/accessible_list.h"
#include "presentation/qt/accessible_names.h"
#include "presentation/qt/list_box_widget.h"

namespace platform::qt {

AccessibleListItem::AccessibleListItem(ListBoxWidget *list, int index)
    : list_(list), hwnd_(list->hwnd()), index_(index) {}

// Null once the QPointer has been cleared, or when the widget is no longer a ListBoxWidget because
// its destruction has begun.
ListBoxWidget *AccessibleListItem::list() const { return dynamic_cast<ListBoxWidget *>(list_.data()); }

AccessibleList *AccessibleListItem::listInterface() const {
    return list_ != nullptr ? dynamic_cast<AccessibleList *>(QAccessible::queryAccessibleInterface(list_)) : nullptr;
}

bool AccessibleListItem::belongsTo(const ListBoxWidget *list) const { return list != nullptr && this->list() == list; }

// An index stays valid as long as the list has that many lines, so after a change the same item
// may speak for a different line.
bool AccessibleListItem::isValid() const {
    const std::optional<ListBoxView> shown = ListBoxView::of(hwnd_);
    return list() != nullptr && shown && shown->contains(index_);
}

QWindow *AccessibleListItem::window() const {
    QAccessibleInterface *up = parent();
    return up != nullptr ? up->window() : nullptr;
}

QAccessibleInterface *AccessibleListItem::parent() const {
    return list_ != nullptr ? QAccessible::queryAccessibleInterface(list_) : nullptr;
}

QString AccessibleListItem::text(QAccessible::Text t) const {
    if (t != QAccessible::Name || !isValid()) return {};
    // The whole line is read, with its tabs turned into gaps rather than split into fields.
    return withColumnGaps(list()->rowText(index_));
}

QRect AccessibleListItem::rect() const {
    if (!isValid()) return {};
    const QRect row = list()->rowRect(index_);
    // rowRect is in viewport pixels, while accessibility clients expect screen coordinates.
    return QRect(list()->viewport()->mapToGlobal(row.topLeft()), row.size());
}

QAccessible::State AccessibleListItem::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    QAccessibleInterface *up = parent();
    // Visibility and enabling come from the list's own state; without a parent interface the
    // default state leaves both flags off.
    const QAccessible::State listState = up != nullptr ? up->state() : QAccessible::State();
    state.invisible = listState.invisible;
    state.disabled = listState.disabled;
    state.selectable = true;
    state.focusable = true;
    state.selected = isSelected();
    // The caret marks a line even while the focus is elsewhere, so both conditions are needed.
    state.focused = hasPlatformFocus(hwnd_) && list()->caretRow() == index_;
    // Dereferenced without a test because isValid() has already found the view.
    state.offscreen = !ListBoxView::of(hwnd_)->isShown(index_);
    return state;
}

void *AccessibleListItem::interface_cast(QAccessible::InterfaceType type) {
    // Each case casts to the base asked for, since the two interfaces lie at different addresses
    // within the object.
    switch (type) {
    case QAccessible::ActionInterface: return static_cast<QAccessibleActionInterface *>(this);
    case QAccessible::TableCellInterface: return static_cast<QAccessibleTableCellInterface *>(this);
    default: return nullptr;
    }
}

QStringList AccessibleListItem::actionNames() const { return {pressAction(), setFocusAction()}; }

// Pressing and giving the focus are the same here: both ask the table to scroll to the line and
// click it. Without a table interface nothing happens.
void AccessibleListItem::doAction(const QString &action) {
    if (!actionNames().contains(action)) return;
    if (AccessibleList *owner = listInterface()) owner->select(index_);
}

bool AccessibleListItem::isSelected() const {
    const std::optional<ListBoxView> shown = ListBoxView::of(hwnd_);
    // The range check matters because the selection value may name no line at all.
    return shown && shown->selection() == index_ && shown->contains(index_);
}

}  // namespace platform::qt
