/*
 * Filters the application's events and, once armed, sends the signal after a window has painted.
 * The filter only queues a zero timer behind the paint; the timer does the sending, and pending_
 * keeps a second one from being queued meanwhile.
 */
#include "presentation/qt/shown_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace platform::qt {

std::unique_ptr<ShownWatch> ShownWatch::ifWanted() {
    auto watch = std::unique_ptr<ShownWatch>(new ShownWatch);
    if (!watch->signal_.wanted()) return nullptr;
    QCoreApplication::instance()->installEventFilter(watch.get());
    return watch;
}

ShownWatch::ShownWatch() = default;

ShownWatch::~ShownWatch() {
    if (QCoreApplication *application = QCoreApplication::instance()) application->removeEventFilter(this);
}

bool ShownWatch::eventFilter(QObject *watched, QEvent *event) {
    if (!armed_ || pending_ || !signal_.wanted()) return false;
    if (event->type() != QEvent::Expose && event->type() != QEvent::UpdateRequest) return false;
    auto *window = qobject_cast<QWindow *>(watched);
    if (window == nullptr) return false;
    // The window paints while it handles this event; what is queued after
    // it runs once that paint is out.
    pending_ = true;
    QTimer::singleShot(0, this, [this, shown = QPointer<QWindow>(window)] {
        pending_ = false;
        // The window may have been closed or covered by now. Then nothing is sent, and with
        // pending_ cleared the next paint tries again.
        if (shown != nullptr && shown->isExposed()) signal_.send();
    });
    return false;
}

}  // namespace platform::qt
