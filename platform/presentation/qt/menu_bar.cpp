/*
 * Builds Qt actions from a parsed menu template by walking it recursively: addItems passes each
 * entry to addItem, which calls addItems again for the entries of a popup. Both take a plain
 * QWidget, so the same pair fills the bar and the menus below it. Each action and submenu is a Qt
 * child of the menu that holds it.
 */
#include "presentation/qt/menu_bar.h"

#include <QAction>
#include <QMenu>

#include "presentation/qt/text.h"
#include "presentation/qt/window_view.h"
#include "user/input.h"
#include "user/reachable.h"

namespace platform::qt {

namespace {

void addItems(QWidget &menu, const std::vector<resources::MenuItemTemplate> &items, HWND window);

void addItem(QWidget &menu, const resources::MenuItemTemplate &item, HWND window) {
    // The casts are needed because addSeparator belongs to the two menu classes and not to
    // QWidget.
    auto *bar = qobject_cast<QMenuBar *>(&menu);
    auto *list = qobject_cast<QMenu *>(&menu);
    // An entry without text, id or popup flag counts as a separator even when MF_SEPARATOR is not
    // set.
    const bool isSeparator = (item.flags & MF_SEPARATOR) != 0 || (item.text.empty() && item.id == 0 && !(item.flags & MF_POPUP));
    if (isSeparator) {
        if (list != nullptr) list->addSeparator();
        if (bar != nullptr) bar->addSeparator();
        return;
    }
    const bool enabled = (item.flags & (MF_GRAYED | MF_DISABLED)) == 0;
    if (item.flags & MF_POPUP) {
        auto *sub = new QMenu(shownQtText(item.text), &menu);
        sub->setEnabled(enabled);
        addItems(*sub, item.items, window);
        menu.addAction(sub->menuAction());
        return;
    }
    auto *action = new QAction(shownQtText(item.text, ShownOptions{true, false}), &menu);
    action->setEnabled(enabled);
    if (item.flags & MF_CHECKED) {
        action->setCheckable(true);
        action->setChecked(true);
    }
    // Copied out because the lambda runs long after this call and must not refer to the template's
    // entry.
    const WORD command = item.id;
    const bool wasChecked = action->isChecked();
    QObject::connect(action, &QAction::triggered, action, [action, window, command, wasChecked] {
        // A check mark is the template's to set: Qt's own toggle is undone.
        if (action->isCheckable()) action->setChecked(wasChecked);
        if (userCanReach(window)) input::postMenuCommand(window, command);
    });
    menu.addAction(action);
}

void addItems(QWidget &menu, const std::vector<resources::MenuItemTemplate> &items, HWND window) {
    for (const resources::MenuItemTemplate &item : items) addItem(menu, item, window);
}

}  // namespace

void fillMenuBar(QMenuBar &bar, const resources::MenuTemplate &menu, HWND window) {
    bar.clear();
    addItems(bar, menu.items, window);
}

// Only the bar's own entries are compared, not those inside its menus: "&File" matches Alt+F.
// Disabled entries count as well.
bool menuBarTakesMnemonic(const QMenuBar &bar, const QKeySequence &key) {
    for (const QAction *action : bar.actions())
        if (action->isVisible() && !action->isSeparator() && QKeySequence::mnemonic(action->text()) == key)
            return true;
    return false;
}

}  // namespace platform::qt
