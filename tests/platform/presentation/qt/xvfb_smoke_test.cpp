// The real program in a real X window (Xvfb, no window manager): it maps
// its main window, draws it, and ends with 0 when the window manager's
// close request (WM_DELETE_WINDOW) arrives.  A screenshot of the screen is
// kept under the build folder.  What it tells a window manager offers no
// maximise.
#include <poll.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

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

// What a window manager reads to decide which buttons and actions to
// offer: the window keeps its one size (its least and greatest sizes are
// the size it has), and neither its functions nor its decorations include
// maximize.  The main window's style has no sizing border.
TEST(XvfbSmoke, TheWindowKeepsItsOneSizeAndOffersNoMaximise) {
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

    // ICCCM's WM_SIZE_HINTS: flags, four unused, then the least and the greatest width and height.
    constexpr uint32_t programMinSize = 16, programMaxSize = 32;
    const std::vector<uint32_t> hints = watch.property32(window, "WM_NORMAL_HINTS");
    ASSERT_GE(hints.size(), 9u);
    EXPECT_TRUE(hints[0] & programMinSize);
    EXPECT_TRUE(hints[0] & programMaxSize);
    const auto [width, height] = watch.size(window);
    const auto hinted = [&](std::size_t at) {
        return std::make_pair(static_cast<int>(hints[at]), static_cast<int>(hints[at + 1]));
    };
    EXPECT_EQ(hinted(5), std::make_pair(width, height)) << "the least size";
    EXPECT_EQ(hinted(7), std::make_pair(width, height)) << "the greatest size";

    // Motif's hints: flags, functions, decorations; a function or
    // decoration counts only where its flag says the field is given.
    constexpr uint32_t functionsGiven = 1, decorationsGiven = 2, allFunctions = 1, maximizeFunction = 16,
                       allDecorations = 1, maximizeDecoration = 64;
    const std::vector<uint32_t> motif = watch.property32(window, "_MOTIF_WM_HINTS");
    ASSERT_GE(motif.size(), 3u) << "without Motif hints a window manager offers every button";
    EXPECT_TRUE(motif[0] & functionsGiven);
    EXPECT_FALSE(motif[1] & (allFunctions | maximizeFunction)) << motif[1];
    EXPECT_TRUE(motif[0] & decorationsGiven);
    EXPECT_FALSE(motif[2] & (allDecorations | maximizeDecoration)) << motif[2];

    watch.askToClose(window);
    const std::optional<int> status = program.waitFor(generous);
    ASSERT_TRUE(status.has_value()) << "the program did not end after the close request";
}

}  // namespace
