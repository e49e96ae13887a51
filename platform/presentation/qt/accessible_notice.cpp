/*
 * Answers a name query with the strip's current text, and leaves every other kind of text to Qt's
 * stock widget interface.
 */
#include "presentation/qt/accessible_notice.h"

#include "presentation/qt/top_level_widget.h"

namespace platform::qt {

AccessibleNotice::AccessibleNotice(NoticeStrip *strip) : QAccessibleWidget(strip, QAccessible::Notification) {}

QString AccessibleNotice::text(QAccessible::Text t) const {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    return static_cast<const NoticeStrip *>(widget())->text();
}

}  // namespace platform::qt
