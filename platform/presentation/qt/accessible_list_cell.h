// One cell of a list box to assistive technology: a line, or one column of
// a line under a heading.  It has no widget of its own, only the list, a
// row and a column.  Its name is its part of the row as drawn (a list of
// one column reads the whole row, tabs as gaps); selected with its row,
// focused when its row has the list's caret (the first column only), its
// column header the static that heads it.  Pressing it (or giving it the
// focus) selects its row as a click on it does.
#pragma once

#include <windows.h>

#include <QAccessibleInterface>
#include <QPointer>

namespace platform::qt {

class AccessibleList;
class ListBoxWidget;

class AccessibleListCell final : public QAccessibleInterface,
                                 public QAccessibleActionInterface,
                                 public QAccessibleTableCellInterface {
public:
    AccessibleListCell(ListBoxWidget *list, int row, int column);

    bool belongsTo(const ListBoxWidget *list) const;

    bool isValid() const override;
    QObject *object() const override { return nullptr; }
    QWindow *window() const override;
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &action) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    bool isSelected() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    ListBoxWidget *list() const;
    AccessibleList *listInterface() const;

    QPointer<QWidget> list_;
    HWND hwnd_;
    int row_;
    int column_;
};

}  // namespace platform::qt
