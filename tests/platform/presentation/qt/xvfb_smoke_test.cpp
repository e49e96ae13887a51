// The real program in a real X window (Xvfb, no window manager): it maps
// its main window, draws it, and ends with 0 when the window manager's
// close request (WM_DELETE_WINDOW) arrives.  A screenshot of the screen is
// kept under the build folder.
#include <fcntl.h>
#include <poll.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSet>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "spawned_process.h"

extern char **environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto generous = 60s;

int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Starts Xvfb and learns its display number from -displayfd, which it
// writes once it accepts connections.
struct VirtualScreen {
    std::unique_ptr<SpawnedProcess> server;
    std::string display;

    VirtualScreen() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        server = std::make_unique<SpawnedProcess>(
            std::vector<std::string>{XVFB_PROGRAM, "-displayfd", "3", "-screen", "0", "800x560x24", "-nolisten",
                                     "tcp"},
            std::vector<std::string>{"PATH=/usr/bin:/bin"}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        std::string number;
        const auto deadline = Clock::now() + generous;
        char c;
        pollfd watch{fds[0], POLLIN, 0};
        while (::poll(&watch, 1, remainingMs(deadline)) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        if (!number.empty()) display = ":" + number;
    }
    ~VirtualScreen() {
        if (server) {
            server->terminate();
            server->waitFor(generous);
        }
    }
};

xcb_atom_t atom(xcb_connection_t *connection, const char *name) {
    auto *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

std::string windowName(xcb_connection_t *connection, xcb_window_t window) {
    auto *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256), nullptr);
    std::string name;
    if (reply != nullptr)
        name.assign(static_cast<const char *>(xcb_get_property_value(reply)),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return name;
}

QImage grab(xcb_connection_t *connection, xcb_window_t window) {
    auto *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (geometry == nullptr) return {};
    const int width = geometry->width, height = geometry->height;
    std::free(geometry);
    auto *image = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), ~0u),
        nullptr);
    if (image == nullptr) return {};
    QImage result;
    // Depth 24 comes as 32-bit pixels, blue first: Qt's RGB32.
    if (image->depth == 24 && xcb_get_image_data_length(image) >= width * height * 4)
        result = QImage(xcb_get_image_data(image), width, height, width * 4, QImage::Format_RGB32).copy();
    std::free(image);
    return result;
}

int colourCount(const QImage &image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

std::vector<std::string> programEnvironment(const std::string &display) {
    std::vector<std::string> environment;
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.starts_with("DISPLAY=") || entry.starts_with("QT_QPA_PLATFORM=") ||
            entry.starts_with("WAYLAND_DISPLAY=") || entry.starts_with("LSAN_OPTIONS="))
            continue;
        environment.push_back(entry);
    }
    environment.push_back("DISPLAY=" + display);
    environment.push_back("LSAN_OPTIONS=suppressions=" QT_LSAN_SUPPRESSIONS);
    return environment;
}

TEST(XvfbSmoke, RealWindowDrawsAndClosesThroughTheWindowManagersRequest) {
    VirtualScreen screen;
    ASSERT_FALSE(screen.display.empty()) << "Xvfb did not start";
    xcb_connection_t *connection = xcb_connect(screen.display.c_str(), nullptr);
    ASSERT_EQ(xcb_connection_has_error(connection), 0);
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> closer(connection, xcb_disconnect);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    SpawnedProcess program({TARVELIN_PROGRAM}, programEnvironment(screen.display));
    ASSERT_TRUE(program.started());

    // The main window is mapped.
    xcb_window_t window = XCB_WINDOW_NONE;
    const auto mapDeadline = Clock::now() + generous;
    pollfd watch{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (window == XCB_WINDOW_NONE && program.running()) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (windowName(connection, map->window) == "Tarvelin") window = map->window;
            }
            std::free(event);
        }
        if (window != XCB_WINDOW_NONE || ::poll(&watch, 1, remainingMs(mapDeadline)) != 1) break;
    }
    ASSERT_NE(window, XCB_WINDOW_NONE) << "no window named Tarvelin was mapped";

    // Drawn: many colours, and the same picture twice in a row.
    QImage last;
    bool settled = false;
    const auto drawDeadline = Clock::now() + generous;
    while (!settled && Clock::now() < drawDeadline) {
        const QImage now = grab(connection, window);
        settled = !now.isNull() && colourCount(now) > 8 && now == last;
        last = now;
        if (!settled) ::poll(nullptr, 0, 100);  // drawing sends no event to wait for: pace the grabs
    }
    EXPECT_TRUE(settled) << "the window never finished drawing";
    QDir().mkpath(QStringLiteral(QT_TEST_ARTIFACTS));
    EXPECT_TRUE(grab(connection, root).save(QStringLiteral(QT_TEST_ARTIFACTS "/xvfb_screen.png")));

    // The window manager's close request.
    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = window;
    close.type = atom(connection, "WM_PROTOCOLS");
    close.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    close.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&close));
    xcb_flush(connection);

    const std::optional<int> status = program.waitFor(generous);
    ASSERT_TRUE(status.has_value()) << "the program did not end after the close request";
    ASSERT_TRUE(WIFEXITED(*status)) << "status " << *status;
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace
