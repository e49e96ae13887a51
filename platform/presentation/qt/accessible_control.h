// What assistive technology sees of one window: an interface of Qt's
// accessibility framework over the widget that shows it, answering every
// question from the window system's state (text, style, enabled bit,
// focus, the control's own state), never from the widget's.
//
// The tree is the platform's, with group boxes as a reader sees them: a
// window's children are its child windows in creation (tab) order, after a
// top-level window's menu bar and before its notice, but for those that lie
// in a group box, which are that group's children (accessible_layout.h);
// a top-level window's client area holds no node of its own.  Relations
// join a list and its caption, and a titled group box and what lies in
// it.  What the user does through the interface is posted as the
// platform's input (user/input.h), like a click.
//
// The interface remembers what it last told assistive technology, and only
// that, so that catchUp() sends an event for each change and none for what
// stayed.
#pragma once

#include <windows.h>

#include <QAccessibleWidget>

#include <vector>

namespace platform::qt {

class AccessibleControl : public QAccessibleWidget {
public:
    AccessibleControl(QWidget *widget, HWND hwnd, QAccessible::Role role);

    HWND hwnd() const { return hwnd_; }

    bool isValid() const override;
    QAccessibleInterface *parent() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>> relations(
        QAccessible::Relation match = QAccessible::AllRelations) const override;
    QString text(QAccessible::Text t) const override;
    QAccessible::Role role() const override { return role_; }
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override { return {}; }
    void doAction(const QString &) override {}
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // Brings what assistive technology has heard up to the platform's
    // state: an event for each change, or, with `tell` false (the interface
    // is new), the state only noted as heard.
    virtual void catchUp(bool tell);

protected:
    // What the control reads as: its name, its shortcut.
    virtual QString name() const;
    virtual QString shortcut() const { return {}; }
    // The children before the child windows (a top-level window's menu
    // bar), and after them (its notice).
    virtual QList<QAccessibleInterface *> leadingChildren() const { return {}; }
    virtual QList<QAccessibleInterface *> trailingChildren() const { return {}; }

    // The interface of a window beside this one (with the same parent).
    QAccessibleInterface *sibling(HWND hwnd) const;
    std::vector<HWND> siblingsInTabOrder() const;

    void announce(QAccessible::Event type);
    void announceState(QAccessible::State changed);

private:
    QList<QAccessibleInterface *> children() const;

    HWND hwnd_;
    QAccessible::Role role_;
    QString announcedName_;
    bool announcedDisabled_ = false;
};

// The interface of the widget that shows `hwnd` among the widgets of `area`.
QAccessibleInterface *interfaceOfChild(QWidget *area, HWND hwnd);

}  // namespace platform::qt
