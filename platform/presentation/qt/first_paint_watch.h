// Tells an observer when Qt has first painted a window once the watch is
// armed: armed as the program first waits for input, that is the moment
// the user sees the main window with its lists filled.
#pragma once

#include <QObject>

#include "user/shown_observer.h"

namespace platform::qt {

class FirstPaintWatch final : public QObject {
public:
    // Watches the application's events for `observer`, which must outlive
    // the watch.  Needs a QCoreApplication.
    explicit FirstPaintWatch(ShownObserver &observer);
    ~FirstPaintWatch() override;
    FirstPaintWatch(const FirstPaintWatch &) = delete;
    FirstPaintWatch &operator=(const FirstPaintWatch &) = delete;

    // From now on, the next paint of an exposed window counts.
    void arm() { armed_ = true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ShownObserver &observer_;
    bool armed_ = false;
    bool pending_ = false;  // a paint is under way: the observer is told once it is out
    bool told_ = false;
};

}  // namespace platform::qt
