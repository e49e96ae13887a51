#include "presentation/qt/accessibility.h"

#include <QAccessible>
#include <QWidget>

#include "controls/control_kind.h"
#include "presentation/qt/accessible_button.h"
#include "presentation/qt/accessible_list.h"
#include "presentation/qt/accessible_notice.h"
#include "presentation/qt/accessible_static.h"
#include "presentation/qt/accessible_window.h"
#include "presentation/qt/button_widget.h"
#include "presentation/qt/list_box_widget.h"
#include "presentation/qt/static_widget.h"
#include "presentation/qt/top_level_widget.h"

namespace platform::qt {

namespace {

AccessibleControl *makeInterface(QWidget *widget) {
    if (auto *window = dynamic_cast<TopLevelWidget *>(widget)) return new AccessibleWindow(window);
    if (auto *list = dynamic_cast<ListBoxWidget *>(widget)) return new AccessibleList(list);
    if (auto *button = dynamic_cast<ButtonWidget *>(widget)) return new AccessibleButton(button);
    if (auto *label = dynamic_cast<StaticWidget *>(widget)) return new AccessibleStatic(label);
    if (auto *view = dynamic_cast<WindowView *>(widget)) return new AccessibleControl(widget, view->hwnd(), QAccessible::Client);
    return nullptr;
}

// Asked for each class name of an object's class and its bases, most
// derived first; our widgets have no meta-object of their own, so the
// object itself tells.
QAccessibleInterface *interfaceFactory(const QString &, QObject *object) {
    if (object == nullptr || !object->isWidgetType()) return nullptr;
    if (auto *strip = dynamic_cast<NoticeStrip *>(static_cast<QWidget *>(object))) return new AccessibleNotice(strip);
    AccessibleControl *made = makeInterface(static_cast<QWidget *>(object));
    if (made != nullptr) made->catchUp(false);
    return made;
}

}  // namespace

AccessibleFactory::AccessibleFactory() { QAccessible::installFactory(interfaceFactory); }

AccessibleFactory::~AccessibleFactory() { QAccessible::removeFactory(interfaceFactory); }

void makeAccessible(QWidget *widget) {
    // Noted again: Qt may have asked for the interface while the widget was
    // still being made (a top-level widget's title is set in its constructor).
    if (auto *control = dynamic_cast<AccessibleControl *>(QAccessible::queryAccessibleInterface(widget)))
        control->catchUp(false);
}

void announceChanges(QWidget *widget) {
    if (auto *control = dynamic_cast<AccessibleControl *>(QAccessible::queryAccessibleInterface(widget)))
        control->catchUp(true);
}

void announceNoticeChanged(QWidget *strip) {
    QAccessibleEvent named(strip, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent shown(strip, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

}  // namespace platform::qt
