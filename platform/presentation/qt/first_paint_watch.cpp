/*
 * Listens to the whole application's events and, once armed, takes a window's first expose or
 * update request as the sign that a paint is coming. A zero timer then tells the observer after
 * that paint, at most once.
 */
#include "presentation/qt/first_paint_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace platform::qt {

FirstPaintWatch::FirstPaintWatch(ShownObserver &observer) : observer_(observer) {
    QCoreApplication::instance()->installEventFilter(this);
}

FirstPaintWatch::~FirstPaintWatch() {
    if (QCoreApplication *application = QCoreApplication::instance()) application->removeEventFilter(this);
}

bool FirstPaintWatch::eventFilter(QObject *watched, QEvent *event) {
    if (!armed_ || pending_ || told_) return false;
    if (event->type() != QEvent::Expose && event->type() != QEvent::UpdateRequest) return false;
    auto *window = qobject_cast<QWindow *>(watched);
    if (window == nullptr) return false;
    // The window paints while it handles this event; what is queued after
    // it runs once that paint is out.
    pending_ = true;
    QTimer::singleShot(0, this, [this, shown = QPointer<QWindow>(window)] {
        pending_ = false;
        // A window destroyed or hidden before the timer runs does not count; pending_ is already
        // clear, so a later event tries again.
        if (told_ || shown == nullptr || !shown->isExposed()) return;
        told_ = true;
        observer_.shown();
    });
    return false;
}

}  // namespace platform::qt
