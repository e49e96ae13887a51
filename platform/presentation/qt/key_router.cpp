#include "presentation/qt/key_router.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include "controls/listbox.h"
#include "presentation/qt/key_map.h"
#include "presentation/qt/menu_bar.h"
#include "presentation/qt/text.h"
#include "presentation/qt/top_level_widget.h"
#include "user/input.h"
#include "user/reachable.h"

namespace platform::qt {

namespace {

bool isKeyEvent(QEvent::Type type) {
    return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
}

// The program's window a key event is for, unless a menu has it.
TopLevelWidget *programWindowFor(QObject *watched) {
    if (!watched->isWidgetType()) return nullptr;
    auto *widget = static_cast<QWidget *>(watched);
    if (qobject_cast<QMenuBar *>(widget) != nullptr || qobject_cast<QMenu *>(widget->window()) != nullptr)
        return nullptr;
    return dynamic_cast<TopLevelWidget *>(widget->window());
}

QKeySequence sequenceOf(const QKeyEvent &event) { return QKeySequence(event.keyCombination()); }

// Ctrl+C in a list box: the selected line goes to the clipboard as it is
// shown, escapes and all, so that pasting it anywhere (a terminal, say)
// brings in no control character the name held.
bool copyFromList(const PlatformKey &key) {
    if (key.virtualKey != 'C' || !key.modifiers.control || key.modifiers.alt) return false;
    const std::optional<ListBoxView> list = ListBoxView::of(GetFocus());
    if (!list) return false;
    if (list->contains(list->selection()))
        QGuiApplication::clipboard()->setText(shownItemText(*list, list->selection()));
    return true;
}

}  // namespace

bool KeyRouter::eventFilter(QObject *watched, QEvent *event) {
    if (!isKeyEvent(event->type())) return false;
    TopLevelWidget *window = programWindowFor(watched);
    if (window == nullptr) return false;
    auto &keyEvent = static_cast<QKeyEvent &>(*event);
    const std::optional<PlatformKey> key = platformKey(keyEvent);
    if (!key) return false;
    if (window->menuBar() != nullptr && window->menuBar()->isVisible() &&
        menuBarTakesMnemonic(*window->menuBar(), sequenceOf(keyEvent)))
        return false;

    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Accepted: the key comes as a key press, which is ours, and no
        // shortcut of Qt's fires.
        event->accept();
        return true;
    case QEvent::KeyPress:
        if (!userCanReach(window->hwnd())) return true;
        if (copyFromList(*key)) return true;
        input::postKey(key->virtualKey, key->character, key->modifiers);
        return true;
    default:
        return true;  // the press posted the release too
    }
}

}  // namespace platform::qt
