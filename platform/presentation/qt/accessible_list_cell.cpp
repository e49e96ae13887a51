/*
 * Answers for one table cell, known by its row and column, without keeping any text or geometry.
 * Queries first check that the widget and the row still exist, then find the table's interface
 * through the widget and ask it for the text, rectangle or heading. The widget is held through a
 * QPointer, so a cell that outlives its list becomes invalid instead of reaching a deleted object.
 */
#include "presentation/qt/accessible_list_cell.h"

#include "controls/listbox.h"
#include "presentation/qt/accessible_list.h"
#include "presentation/qt/list_box_widget.h"

namespace platform::qt {

AccessibleListCell::AccessibleListCell(ListBoxWidget *list, int row, int column)
    : list_(list), hwnd_(list->hwnd()), row_(row), column_(column) {}

// Also null while the widget is being destroyed and its ListBoxWidget part has already gone.
ListBoxWidget *AccessibleListCell::list() const { return dynamic_cast<ListBoxWidget *>(list_.data()); }

AccessibleList *AccessibleListCell::listInterface() const {
    return list_ != nullptr ? dynamic_cast<AccessibleList *>(QAccessible::queryAccessibleInterface(list_)) : nullptr;
}

bool AccessibleListCell::belongsTo(const ListBoxWidget *list) const { return list != nullptr && this->list() == list; }

// Checks the row but not the column; AccessibleList::indexOfChild and cellText deal with a column
// out of range.
bool AccessibleListCell::isValid() const {
    const std::optional<ListBoxView> shown = ListBoxView::of(hwnd_);
    return list() != nullptr && shown && shown->contains(row_);
}

QWindow *AccessibleListCell::window() const {
    QAccessibleInterface *up = parent();
    return up != nullptr ? up->window() : nullptr;
}

QAccessibleInterface *AccessibleListCell::parent() const {
    return list_ != nullptr ? QAccessible::queryAccessibleInterface(list_) : nullptr;
}

QString AccessibleListCell::text(QAccessible::Text t) const {
    if (t != QAccessible::Name || !isValid()) return {};
    AccessibleList *owner = listInterface();
    // The table supplies the text because dividing a row into fields depends on its headings.
    return owner != nullptr ? owner->cellText(row_, column_) : QString();
}

QRect AccessibleListCell::rect() const {
    AccessibleList *owner = isValid() ? listInterface() : nullptr;
    if (owner == nullptr) return {};
    const QRect shown = owner->cellRect(row_, column_);
    // cellRect answers in viewport pixels, so the corner is moved to screen coordinates and the
    // size stays as it is. list() is not null here, as isValid() has checked it.
    return QRect(list()->viewport()->mapToGlobal(shown.topLeft()), shown.size());
}

QAccessible::State AccessibleListCell::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    QAccessibleInterface *up = parent();
    // A cell has no widget of its own to ask, so it is invisible or disabled when its list is.
    const QAccessible::State listState = up != nullptr ? up->state() : QAccessible::State();
    state.invisible = listState.invisible;
    state.disabled = listState.disabled;
    state.selectable = true;
    state.focusable = true;
    state.selected = isSelected();
    // Limited to column 0 so that one cell at most has the focus, though the whole row has the
    // caret.
    state.focused = column_ == 0 && hasPlatformFocus(hwnd_) && list()->caretRow() == row_;
    // The view can be dereferenced without a test because isValid() above found that it exists.
    state.offscreen = !ListBoxView::of(hwnd_)->isShown(row_);
    return state;
}

void *AccessibleListCell::interface_cast(QAccessible::InterfaceType type) {
    switch (type) {
    case QAccessible::ActionInterface: return static_cast<QAccessibleActionInterface *>(this);
    case QAccessible::TableCellInterface: return static_cast<QAccessibleTableCellInterface *>(this);
    default: return nullptr;
    }
}

QStringList AccessibleListCell::actionNames() const { return {pressAction(), setFocusAction()}; }

// Both actions lead to the same posted click on the row, and other names are ignored. The
// selection has not yet changed when this returns.
void AccessibleListCell::doAction(const QString &action) {
    if (!actionNames().contains(action)) return;
    if (AccessibleList *owner = listInterface()) owner->select(row_);
}

bool AccessibleListCell::isSelected() const {
    const std::optional<ListBoxView> shown = ListBoxView::of(hwnd_);
    return shown && shown->selection() == row_ && shown->contains(row_);
}

QList<QAccessibleInterface *> AccessibleListCell::columnHeaderCells() const {
    AccessibleList *owner = isValid() ? listInterface() : nullptr;
    // Null for a list without headings, which leaves the cell with no header.
    QAccessibleInterface *heading = owner != nullptr ? owner->heading(column_) : nullptr;
    if (heading == nullptr) return {};
    return {heading};
}

}  // namespace platform::qt
