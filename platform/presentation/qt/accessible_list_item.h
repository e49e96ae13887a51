// One item of a list box to assistive technology: no widget of its own,
// only the list and a row.  Its name is the row as drawn, tabs read as
// gaps; selected and focused as the list's state says.  Pressing it (or
// giving it the focus) selects it as a click on its row does.
#pragma once

#include <windows.h>

#include <QAccessibleInterface>
#include <QPointer>

namespace platform::qt {

class AccessibleList;
class ListBoxWidget;

class AccessibleListItem final : public QAccessibleInterface,
                                 public QAccessibleActionInterface,
                                 public QAccessibleTableCellInterface {
public:
    AccessibleListItem(ListBoxWidget *list, int index);

    int index() const { return index_; }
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
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &action) override;
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    bool isSelected() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return 0; }
    int rowIndex() const override { return index_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface *table() const override { return parent(); }

private:
    ListBoxWidget *list() const;
    AccessibleList *listInterface() const;

    QPointer<QWidget> list_;
    HWND hwnd_;
    int index_;
};

}  // namespace platform::qt
