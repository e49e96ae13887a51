// A LISTBOX control to assistive technology: a table of a row per line,
// its children the cells, row by row.  A list whose lines break at tabs
// under statics that head them (accessible_layout.h) has a column for each
// heading, those statics its column headers; any other list has one
// column, each cell the whole line.
//
// A table, not a list: a screen reader counts a list's items by asking for
// every child (three calls each, seconds for a long list, while it answers
// no key), and presents no selection change on the line it is on; of a
// table it asks the size, and it tells the line selected.  The table is
// also how Qt 6.4's bridge gives clients the selected rows (it has no
// selection interface).  The table is named by what labels it on screen,
// and related to it (labelled by), and to the group box it lies in.
//
// Announced: a changed item count (a model reset), the selection moving
// (the old row's cells unselected, the new row's selected) and the focus
// on the first cell of the row the focus frame marks, so a screen reader
// speaks each line the user moves to, and the line the focus frame marks
// when the focus comes into a list with nothing selected.  Selecting
// through the interface scrolls the row into view, as the user would, and
// clicks it.
#pragma once

#include <QAccessibleTableInterface>

#include <cstdint>
#include <map>
#include <vector>

#include "presentation/qt/accessible_control.h"

namespace platform::qt {

class ListBoxWidget;

class AccessibleList final : public AccessibleControl, public QAccessibleTableInterface {
public:
    explicit AccessibleList(ListBoxWidget *list);
    ~AccessibleList() override;

    ListBoxWidget *list() const;
    // The interface of a cell, made when first asked for and kept while the
    // list's lines stay as they are; null outside the table.
    QAccessibleInterface *cell(int row, int column) const;
    // A cell's text, read; its place in viewport pixels.
    QString cellText(int row, int column) const;
    QRect cellRect(int row, int column) const;
    // The static that heads `column`, or null.
    QAccessibleInterface *heading(int column) const;
    // Selects line `row` with the platform's input.
    void select(int row);

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;
    void catchUp(bool tell) override;

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override { return cell(row, column); }
    int selectedCellCount() const override { return selectedRowCount() * columnCount(); }
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    int columnCount() const override;
    int rowCount() const override;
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
    std::vector<HWND> headings() const;
    void announceRow(int row, QAccessible::Event type);
    void forgetCells();

    mutable std::map<std::pair<int, int>, QAccessible::Id> cells_;
    std::uint64_t announcedRevision_ = 0;
    int announcedCount_ = 0;
    int announcedSelection_ = -1;
    int announcedFocus_ = -1;  // the row whose first cell had the focus, or -1
};

}  // namespace platform::qt
