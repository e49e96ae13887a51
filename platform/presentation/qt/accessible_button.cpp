/*
 * Answers for a button from its live ButtonView. The role is chosen once, when the interface is
 * built, and decides which states are reported and which action, if any, is offered. Name,
 * shortcut and key binding all come from the one shown text. An action only posts a click; a check
 * that changes as a result is told when catchUp(true) next compares it with the check last noted.
 */
#include "presentation/qt/accessible_button.h"

#include "controls/button.h"
#include "presentation/qt/accessible_names.h"
#include "presentation/qt/button_widget.h"
#include "user/input.h"
#include "user/reachable.h"

namespace platform::qt {

namespace {

QAccessible::Role roleOf(HWND hwnd) {
    switch (controlKind(hwnd)) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: return QAccessible::PushButton;
    case ControlKind::CheckBox: return QAccessible::CheckBox;
    case ControlKind::RadioButton: return QAccessible::RadioButton;
    case ControlKind::GroupBox: return QAccessible::Grouping;
    default: return QAccessible::Client;
    }
}

WORD checkOf(HWND hwnd) {
    const std::optional<ButtonView> button = ButtonView::of(hwnd);
    return button ? button->check() : WORD{BST_UNCHECKED};
}

}  // namespace

AccessibleButton::AccessibleButton(ButtonWidget *button)
    : AccessibleControl(button, button->hwnd(), roleOf(button->hwnd())) {}

QString AccessibleButton::name() const { return withoutMnemonic(static_cast<ButtonWidget *>(widget())->shownText()); }

QString AccessibleButton::shortcut() const {
    if (role() == QAccessible::Grouping) return {};
    return mnemonicShortcut(static_cast<ButtonWidget *>(widget())->shownText());
}

QAccessible::State AccessibleButton::state() const {
    QAccessible::State state = AccessibleControl::state();
    const std::optional<ButtonView> button = ButtonView::of(hwnd());
    if (state.invalid || !button) return state;
    switch (role()) {
    case QAccessible::PushButton:
        state.focusable = true;
        state.pressed = button->pushed();
        state.defaultButton = button->isDefault();
        break;
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
        state.focusable = true;
        state.checkable = true;
        // BST_CHECKED sets checked alone, BST_INDETERMINATE sets checkStateMixed alone, and
        // BST_UNCHECKED sets neither.
        state.checked = button->check() == BST_CHECKED;
        state.checkStateMixed = button->check() == BST_INDETERMINATE;
        state.pressed = button->pushed();
        break;
    default: break;
    }
    return state;
}

QStringList AccessibleButton::actionNames() const {
    switch (role()) {
    case QAccessible::PushButton: return {pressAction()};
    case QAccessible::CheckBox:
    case QAccessible::RadioButton: return {toggleAction()};
    default: return {};
    }
}

void AccessibleButton::doAction(const QString &action) {
    // A group box offers no action, so whatever is asked of it ends here.
    if (!actionNames().contains(action) || !userCanReach(hwnd())) return;
    input::postClick(hwnd());
}

QStringList AccessibleButton::keyBindingsForAction(const QString &action) const {
    const QString key = shortcut();
    if (key.isEmpty() || !actionNames().contains(action)) return {};
    return {key};
}

void AccessibleButton::catchUp(bool tell) {
    AccessibleControl::catchUp(tell);
    const WORD check = checkOf(hwnd());
    // checkOf gives BST_UNCHECKED when there is no button left to ask, so a checked button whose
    // window is gone would look like a change; isValid() stops that.
    if (check == announcedCheck_ || !isValid()) return;
    announcedCheck_ = check;
    // The bits set here name what changed, not the new values, which are read from state(). Going
    // from BST_CHECKED to BST_INDETERMINATE turns both.
    QAccessible::State changed;
    changed.checked = true;
    changed.checkStateMixed = true;
    if (tell) announceState(changed);
}

}  // namespace platform::qt
