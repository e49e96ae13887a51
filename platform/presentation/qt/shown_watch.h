// Tells the start-up benchmark (through ShownSignal) when Qt has first
// painted a window after the program began to wait for input: the moment
// the user sees the main window with its lists filled.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <memory>

#include "presentation/shown_signal.h"

namespace platform::qt {

class ShownWatch final : public QObject {
public:
    // A watch on the application's events, or null when nobody waits.
    static std::unique_ptr<ShownWatch> ifWanted();
    ~ShownWatch() override;

    // From now on, the next paint of an exposed window counts.
    void arm() { armed_ = true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ShownWatch();

    ShownSignal signal_;
    bool armed_ = false;
    bool pending_ = false;
};

}  // namespace platform::qt
