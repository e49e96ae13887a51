/*
 * Fixes the role once, from the control's kind at construction, and lets it decide the name: the
 * application's for an icon, the text its widget shows for a label.
 */
#include "presentation/qt/accessible_static.h"

#include <QCoreApplication>

#include "controls/control_kind.h"
#include "presentation/qt/accessible_names.h"
#include "presentation/qt/static_widget.h"

namespace platform::qt {

AccessibleStatic::AccessibleStatic(StaticWidget *label)
    : AccessibleControl(label, label->hwnd(),
                        controlKind(label->hwnd()) == ControlKind::StaticIcon ? QAccessible::Graphic
                                                                               : QAccessible::StaticText) {}

QString AccessibleStatic::name() const {
    if (role() == QAccessible::Graphic) {
        // An icon has no text of its own; it shows the program.
        const QString program = QCoreApplication::applicationName();
        return program.isEmpty() ? QStringLiteral("icon") : program;
    }
    const auto *label = static_cast<StaticWidget *>(widget());
    // Where the label marks no mnemonic, a '&' is ordinary text and has to stay.
    return label->marksMnemonic() ? withoutMnemonic(label->shownText()) : label->shownText();
}

}  // namespace platform::qt
