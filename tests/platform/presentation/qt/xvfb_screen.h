// An X server of the test's own (Xvfb, no window manager) and what the
// tests do to the program's windows there: see them mapped, grab them, ask
// them to close as a window manager would.
#pragma once

#include <QImage>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace xvfb_test {

inline constexpr std::chrono::seconds generous{60};

// Xvfb on a display number it picks itself, with `options` of its own;
// `display` is empty when it did not start.
struct VirtualScreen {
    explicit VirtualScreen(const std::vector<std::string> &options = {});
    ~VirtualScreen();
    VirtualScreen(const VirtualScreen &) = delete;
    VirtualScreen &operator=(const VirtualScreen &) = delete;

    std::unique_ptr<testing_support::ChildProcess> server;
    std::string display;
};

// A connection that sees every window mapped on the root.
class ScreenWatch {
public:
    explicit ScreenWatch(const std::string &display);
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch &) = delete;
    ScreenWatch &operator=(const ScreenWatch &) = delete;

    bool connected() const { return connection_ != nullptr && xcb_connection_has_error(connection_) == 0; }
    xcb_connection_t *connection() const { return connection_; }
    xcb_window_t root() const { return root_; }

    // A window named `name` mapped already or the first mapped while `program` runs;
    // XCB_WINDOW_NONE if none within the limit.
    xcb_window_t waitForMapped(const std::string &name, testing_support::ChildProcess &program);
    // A top-level window named `name` that is mapped already; XCB_WINDOW_NONE if there is none.
    xcb_window_t findMapped(const std::string &name) const;
    QImage grab(xcb_window_t window) const;
    // Width and height; 0 by 0 when the window is gone.
    std::pair<int, int> size(xcb_window_t window) const;
    // WM_DELETE_WINDOW, as a window manager sends it.
    void askToClose(xcb_window_t window);
    // A property of 32-bit values (WM_NORMAL_HINTS, _MOTIF_WM_HINTS), as a
    // window manager reads it; empty when the window has none.
    std::vector<uint32_t> property32(xcb_window_t window, const char *name) const;

private:
    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
};

int colourCount(const QImage &image);

// The test's environment for the program on `display`, with `extra` variables.
std::vector<std::string> programEnvironment(const std::string &display, const std::vector<std::string> &extra = {});

}  // namespace xvfb_test
