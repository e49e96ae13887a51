// A STATIC control to assistive technology: a label reading its text as
// shown, or, for an icon, an image named by the application.
#pragma once

#include "presentation/qt/accessible_control.h"

namespace platform::qt {

class StaticWidget;

class AccessibleStatic final : public AccessibleControl {
public:
    explicit AccessibleStatic(StaticWidget *label);

protected:
    QString name() const override;
};

}  // namespace platform::qt
