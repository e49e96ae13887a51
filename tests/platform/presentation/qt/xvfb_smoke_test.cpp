// The real program in a real X window (Xvfb, no window manager): it maps
// its main window, draws it, and ends with 0 when the window manager's
// close request (WM_DELETE_WINDOW) arrives.  A screenshot of the screen is
// kept under the build folder.
#include <poll.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <chrono>

#include "xvfb_screen.h"

namespace {

using namespace xvfb_test;

TEST(XvfbSmoke, RealWindowDrawsAndClosesThroughTheWindowManagersRequest) {
    VirtualScreen screen;
    ASSERT_FALSE(screen.display.empty()) << "Xvfb did not start";
    ScreenWatch watch(screen.display);
    ASSERT_TRUE(watch.connected());

    testing_support::ChildStart start;
    start.environment = programEnvironment(screen.display);
    testing_support::ChildProcess program({TARVELIN_PROGRAM}, start);
    ASSERT_TRUE(program.started());
    const xcb_window_t window = watch.waitForMapped("Tarvelin", program);
    ASSERT_NE(window, XCB_WINDOW_NONE) << "no window named Tarvelin was mapped";

    // Drawn: many colours, and the same picture twice in a row.
    QImage last;
    bool settled = false;
    const auto drawDeadline = std::chrono::steady_clock::now() + generous;
    while (!settled && std::chrono::steady_clock::now() < drawDeadline) {
        const QImage now = watch.grab(window);
        settled = !now.isNull() && colourCount(now) > 8 && now == last;
        last = now;
        if (!settled) ::poll(nullptr, 0, 100);  // drawing sends no event to wait for: pace the grabs
    }
    EXPECT_TRUE(settled) << "the window never finished drawing";
    QDir().mkpath(QStringLiteral(QT_TEST_ARTIFACTS));
    EXPECT_TRUE(watch.grab(watch.root()).save(QStringLiteral(QT_TEST_ARTIFACTS "/xvfb_screen.png")));

    watch.askToClose(window);
    const std::optional<int> status = program.waitFor(generous);
    ASSERT_TRUE(status.has_value()) << "the program did not end after the close request";
    ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
