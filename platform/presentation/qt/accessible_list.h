// A LISTBOX control to assistive technology: a list whose children are its
// items, also offered as a table of one column (Qt 6.4 has no selection
// interface; its bridge gives clients the selected rows through the
// table's).  The list is named by what labels it on screen.
//
// Announced: a changed item count (a model reset), the selection moving
// (the old item unselected, the new one selected) and the focus on the
// item the focus frame marks, so a screen reader speaks each line the user
// moves to.  Selecting through the interface scrolls the item into view,
// as the user would, and clicks its row.
#pragma once

#include <QAccessibleTableInterface>

#include <map>

#include "presentation/qt/accessible_control.h"

namespace platform::qt {

class ListBoxWidget;

class AccessibleList final : public AccessibleControl, public QAccessibleTableInterface {
public:
    explicit AccessibleList(ListBoxWidget *list);
    ~AccessibleList() override;

    ListBoxWidget *list() const;
    // The interface of item `index`, made when first asked for and kept
    // while the list has that many items; null past the end.
    QAccessibleInterface *item(int index) const;
    // Selects item `index` with the platform's input.
    void select(int index);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override { return item(index); }
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;
    void catchUp(bool tell) override;

    // One column, a row per item; a click never takes the selection away.
    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override { return selectedRowCount(); }
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    int columnCount() const override { return 1; }
    int rowCount() const override { return childCount(); }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

protected:
    QString name() const override;

private:
    void announceItem(int index, QAccessible::Event type);
    void forgetItemsFrom(int count);

    mutable std::map<int, QAccessible::Id> items_;
    int announcedCount_ = 0;
    int announcedSelection_ = -1;
    int announcedFocus_ = -1;  // the item that had the focus, or -1
};

}  // namespace platform::qt
