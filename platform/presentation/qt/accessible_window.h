// A top-level window to assistive technology: a window, or a dialog when
// it is owned or modal, named by its caption; its menu bar comes first
// among its children, then its controls, then the system's notice while
// it shows one.
#pragma once

#include "presentation/qt/accessible_control.h"

namespace platform::qt {

class TopLevelWidget;

class AccessibleWindow final : public AccessibleControl {
public:
    explicit AccessibleWindow(TopLevelWidget *window);

    QAccessible::State state() const override;

protected:
    QList<QAccessibleInterface *> leadingChildren() const override;
    QList<QAccessibleInterface *> trailingChildren() const override;
};

}  // namespace platform::qt
