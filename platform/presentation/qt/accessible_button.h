// A BUTTON control to assistive technology: a push button (pressed), a
// check box or radio button (toggled) or a group box (a grouping named by
// its title).  The mnemonic is the shortcut; pressing or toggling through
// the interface is a click posted to the button, so the button and its
// parent do what they do for the mouse.
#pragma once

#include "presentation/qt/accessible_control.h"

namespace platform::qt {

class ButtonWidget;

class AccessibleButton final : public AccessibleControl {
public:
    explicit AccessibleButton(ButtonWidget *button);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &action) override;
    QStringList keyBindingsForAction(const QString &action) const override;
    void catchUp(bool tell) override;

protected:
    QString name() const override;
    QString shortcut() const override;

private:
    WORD announcedCheck_ = BST_UNCHECKED;
};

}  // namespace platform::qt
