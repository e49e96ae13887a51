// The Qt presentation tells its observer when the user first sees the
// windows whole: once, after the first paint that follows the program's
// first wait for input, not for a paint before that wait, and never again.
#include <windows.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <functional>

#include "qt_windows.h"
#include "resource.h"
#include "user/presentation.h"
#include "user/window_system.h"

namespace {

using testing_support::QtWindows;

class CountingObserver final : public platform::ShownObserver {
public:
    int told = 0;
    int paintsWhenFirstTold = -1;
    const int *paints = nullptr;

    void shown() override {
        if (told++ == 0 && paints != nullptr) paintsWhenFirstTold = *paints;
    }
};

// Counts the events on which a window paints.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (qobject_cast<QWindow *>(watched) != nullptr &&
            (event->type() == QEvent::Expose || event->type() == QEvent::UpdateRequest))
            ++paints;
        return false;
    }
};

class ShownOnQt : public QtWindows {
protected:
    ShownOnQt() {
        QCoreApplication::instance()->installEventFilter(&counter);
        observer.paints = &counter.paints;
        // Each wait returns at least this often, whatever else comes.
        ticks.start(5);
        ShowWindow(main(), SW_HIDE);
        pump();
    }
    ~ShownOnQt() override { QCoreApplication::instance()->removeEventFilter(&counter); }

    platform::Presentation &presentation() { return platform::WindowSystem::current().presentation(); }

    // Shows the main window afresh, as the program shows it before it first
    // waits: Qt exposes it, and it paints, at the next round of events.
    int showAgain() {
        ShowWindow(main(), SW_HIDE);
        pump();
        const int paints = counter.paints;
        ShowWindow(main(), SW_SHOWNORMAL);
        return paints;
    }

    bool exposed() {
        QWidget *widget = widgetOf(main());
        return widget != nullptr && widget->windowHandle() != nullptr && widget->windowHandle()->isExposed();
    }

    // Runs `step` until `done`, for at most a few seconds.
    bool until(const std::function<bool()> &done, const std::function<void()> &step) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            step();
        }
        return true;
    }

    void wait() { presentation().waitForInput(); }

    PaintCounter counter;
    CountingObserver observer;
    QTimer ticks;
};

TEST_F(ShownOnQt, TheObserverIsToldOnceAfterThePaintThatFollowsTheFirstWait) {
    presentation().tellWhenShown(&observer);

    // Shown and painted before any wait: not yet what the user sees once
    // the program waits.
    int before = showAgain();
    ASSERT_TRUE(until([&] { return exposed() && counter.paints > before; }, [&] { pump(); }))
        << "the window was never exposed while the test handled its events";
    pump();
    EXPECT_EQ(observer.told, 0) << "told for a paint before the first wait (" << counter.paints - before
                                << " paints)";

    // Shown, then the first wait: the paint it brings is the one.
    const int atWait = showAgain();
    ASSERT_TRUE(until([&] { return observer.told > 0; }, [&] { wait(); }))
        << "never told; " << counter.paints - atWait << " paints since the window was shown again";
    EXPECT_GT(observer.paintsWhenFirstTold, atWait) << "told before the window painted after the wait";
    EXPECT_TRUE(exposed());

    // Later paints tell nothing.
    before = showAgain();
    ASSERT_TRUE(until([&] { return exposed() && counter.paints > before; }, [&] { wait(); }));
    for (int i = 0; i < 3; ++i) wait();  // the zero timer behind that paint runs
    EXPECT_EQ(observer.told, 1);
}

TEST_F(ShownOnQt, NoObserverIsToldOnceItIsTakenBack) {
    presentation().tellWhenShown(&observer);
    presentation().tellWhenShown(nullptr);
    const int before = showAgain();
    ASSERT_TRUE(until([&] { return exposed() && counter.paints > before; }, [&] { wait(); }));
    for (int i = 0; i < 3; ++i) wait();
    EXPECT_EQ(observer.told, 0);
}

}  // namespace
