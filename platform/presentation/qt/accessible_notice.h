// The system's notice to assistive technology: a notification named by its
// whole text, however much of it the strip shows, with the line as its
// label.  AT-SPI's notification is what screen readers present as it
// appears, where an alert would be taken for a window of its own.
#pragma once

#include <QAccessibleWidget>

namespace platform::qt {

class NoticeStrip;

class AccessibleNotice final : public QAccessibleWidget {
public:
    explicit AccessibleNotice(NoticeStrip *strip);

    QString text(QAccessible::Text t) const override;
};

}  // namespace platform::qt
