// Keys pressed in the program's windows go to the window system's focus
// window as key messages, and nowhere else: Qt's own focus chain (Tab) and
// shortcuts (Alt+letter) would act behind the platform's back.  Keys that a
// menu bar or an open menu owns stay Qt's, and so do modifiers pressed alone.
#pragma once

#include <QObject>

namespace platform::qt {

class KeyRouter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

}  // namespace platform::qt
