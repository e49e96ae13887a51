#include "presentation/qt/menu_bar.h"

#include <QAction>
#include <QMenu>

#include "presentation/qt/text.h"
#include "presentation/qt/window_view.h"
#include "user/input.h"
#include "user/reachable.h"

namespace platform::qt {

namespace {

// The MF_ bits of a menu template item.
constexpr std::uint16_t grayed = 0x0001;
constexpr std::uint16_t disabled = 0x0002;
constexpr std::uint16_t checked = 0x0008;
constexpr std::uint16_t popup = 0x0010;
constexpr std::uint16_t separator = 0x0800;

void addItems(QWidget &menu, const std::vector<resources::MenuItemTemplate> &items, HWND window);

void addItem(QWidget &menu, const resources::MenuItemTemplate &item, HWND window) {
    auto *bar = qobject_cast<QMenuBar *>(&menu);
    auto *list = qobject_cast<QMenu *>(&menu);
    const bool isSeparator = (item.flags & separator) != 0 || (item.text.empty() && item.id == 0 && !(item.flags & popup));
    if (isSeparator) {
        if (list != nullptr) list->addSeparator();
        if (bar != nullptr) bar->addSeparator();
        return;
    }
    const bool enabled = (item.flags & (grayed | disabled)) == 0;
    if (item.flags & popup) {
        auto *sub = new QMenu(shownQtText(item.text), &menu);
        sub->setEnabled(enabled);
        addItems(*sub, item.items, window);
        menu.addAction(sub->menuAction());
        return;
    }
    auto *action = new QAction(shownQtText(item.text, ShownOptions{true, false}), &menu);
    action->setEnabled(enabled);
    if (item.flags & checked) {
        action->setCheckable(true);
        action->setChecked(true);
    }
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

bool menuBarTakesMnemonic(const QMenuBar &bar, const QKeySequence &key) {
    for (const QAction *action : bar.actions())
        if (action->isVisible() && !action->isSeparator() && QKeySequence::mnemonic(action->text()) == key)
            return true;
    return false;
}

}  // namespace platform::qt
