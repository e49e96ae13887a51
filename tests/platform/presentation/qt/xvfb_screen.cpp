/*
 * Runs a private X server and drives the windows a program opens on it over a plain xcb
 * connection. VirtualScreen must come first: its display string goes to ScreenWatch and, through
 * programEnvironment, to the program under test. ScreenWatch selects the root's events as it
 * connects, so waitForMapped can find a window by name and hand its id to grab, size, property32
 * and askToClose. Queries block for the server's reply, and a missing reply becomes an empty
 * value. Replies come from malloc, so the function that asked frees them.
 */
#include "xvfb_screen.h"

#include <fcntl.h>
#include <poll.h>

#include <QSet>

#include <cstdlib>
#include <cstring>

extern char **environ;

namespace xvfb_test {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as no limit. Callers fix one deadline and ask
// again before each poll, so many small wake-ups cannot stretch the wait.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

xcb_atom_t atom(xcb_connection_t *connection, const char *name) {
    auto *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return value;
}

// The length 256 counts 4-byte units, so up to 1,024 bytes of the name are read. The value has no
// terminating zero, hence the explicit length; a window without a name, or one already gone, gives
// an empty string.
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

}  // namespace

// Xvfb tells its display number through -displayfd once it accepts connections.
VirtualScreen::VirtualScreen(const std::vector<std::string> &options) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    testing_support::ChildStart start;
    start.environment = std::vector<std::string>{"PATH=/usr/bin:/bin"};
    start.descriptors = {{fds[1], 3}};
    std::vector<std::string> command{XVFB_PROGRAM, "-displayfd", "3", "-screen", "0", "800x560x24", "-nolisten", "tcp"};
    command.insert(command.end(), options.begin(), options.end());
    server = std::make_unique<testing_support::ChildProcess>(command, start);
    ::close(fds[1]);
    // With this process's write end closed, read returns 0 when the server exits without writing,
    // so a failed start need not use up the minute. The line "99\n" gives the display ":99".
    std::string number;
    const auto deadline = Clock::now() + generous;
    char c;
    pollfd watch{fds[0], POLLIN, 0};
    while (::poll(&watch, 1, remainingMs(deadline)) == 1 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (!number.empty()) display = ":" + number;
}

VirtualScreen::~VirtualScreen() {
    if (server) {
        server->terminate();
        server->waitFor(generous);
    }
}

ScreenWatch::ScreenWatch(const std::string &display) : connection_(xcb_connect(display.c_str(), nullptr)) {
    if (!connected()) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    // SubstructureNotify only reports what happens to the root's children; SubstructureRedirect
    // would make this client act as the window manager.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
}

ScreenWatch::~ScreenWatch() {
    if (connection_ != nullptr) xcb_disconnect(connection_);
}

xcb_window_t ScreenWatch::waitForMapped(const std::string &name, testing_support::ChildProcess &program) {
    // One mapped before this watch connected sends it no event; any later
    // is either mapped by now or announced.
    xcb_window_t window = findMapped(name);
    const auto deadline = Clock::now() + generous;
    pollfd watch{xcb_get_file_descriptor(connection_), POLLIN, 0};
    while (window == XCB_WINDOW_NONE && program.running()) {
        // Waiting for a reply, as windowName does, can move events from the socket into xcb's
        // queue, where poll cannot see them. The queue is therefore emptied before each poll, and
        // events behind a match are still freed.
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
            // The top bit marks an event that a client sent and is no part of the type.
            if ((event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (window == XCB_WINDOW_NONE && windowName(connection_, map->window) == name) window = map->window;
            }
            std::free(event);
        }
        if (window != XCB_WINDOW_NONE || ::poll(&watch, 1, remainingMs(deadline)) != 1) break;
    }
    return window;
}

xcb_window_t ScreenWatch::findMapped(const std::string &name) const {
    auto *tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr);
    if (tree == nullptr) return XCB_WINDOW_NONE;
    xcb_window_t found = XCB_WINDOW_NONE;
    // The ids lie inside the tree reply, so it is freed only after the loop. A window destroyed
    // meanwhile has no attributes reply and is passed over.
    const xcb_window_t *windows = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i) {
        auto *attributes = xcb_get_window_attributes_reply(
            connection_, xcb_get_window_attributes(connection_, windows[i]), nullptr);
        const bool mapped = attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (mapped && windowName(connection_, windows[i]) == name) found = windows[i];
    }
    std::free(tree);
    return found;
}

std::pair<int, int> ScreenWatch::size(xcb_window_t window) const {
    auto *geometry = xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (geometry == nullptr) return {0, 0};
    const std::pair<int, int> result{geometry->width, geometry->height};
    std::free(geometry);
    return result;
}

QImage ScreenWatch::grab(xcb_window_t window) const {
    const auto [width, height] = size(window);
    if (width == 0 || height == 0) return {};
    auto *image = xcb_get_image_reply(
        connection_,
        xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<uint16_t>(width),
                      static_cast<uint16_t>(height), ~0u),
        nullptr);
    if (image == nullptr) return {};
    // QImage only wraps the reply's bytes, so copy() must run before the free. An 800 by 560
    // window needs 800 * 560 * 4 = 1,792,000 bytes; any other depth leaves the result null.
    QImage result;
    // Depth 24 comes as 32-bit pixels, blue first: Qt's RGB32.
    if (image->depth == 24 && xcb_get_image_data_length(image) >= width * height * 4)
        result = QImage(xcb_get_image_data(image), width, height, width * 4, QImage::Format_RGB32).copy();
    std::free(image);
    return result;
}

void ScreenWatch::askToClose(xcb_window_t window) {
    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = window;
    close.type = atom(connection_, "WM_PROTOCOLS");
    close.data.data32[0] = atom(connection_, "WM_DELETE_WINDOW");
    close.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the message to the client that created the
    // window. No reply is awaited, so the flush is what sends it.
    xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&close));
    xcb_flush(connection_);
}

std::vector<uint32_t> ScreenWatch::property32(xcb_window_t window, const char *name) const {
    auto *reply = xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, window, atom(connection_, name), XCB_ATOM_ANY, 0, 64), nullptr);
    std::vector<uint32_t> values;
    if (reply != nullptr && reply->format == 32) {
        const auto *data = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        values.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

int colourCount(const QImage &image) {
    QSet<QRgb> colours;
    // Samples every second pixel of every second row, about a quarter of the picture; a null image
    // has no rows and counts 0.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) colours.insert(image.pixel(x, y));
    return static_cast<int>(colours.size());
}

std::vector<std::string> programEnvironment(const std::string &display, const std::vector<std::string> &extra) {
    std::vector<std::string> environment;
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // Inherited values are removed rather than followed by new ones, since getenv usually
        // finds the first of two entries. `extra` can set a dropped name again.
        if (entry.starts_with("DISPLAY=") || entry.starts_with("QT_QPA_PLATFORM=") ||
            entry.starts_with("WAYLAND_DISPLAY=") || entry.starts_with("LSAN_OPTIONS=") ||
            entry.starts_with("QT_SCALE_FACTOR=") || entry.starts_with("QT_SCREEN_SCALE_FACTORS=") ||
            entry.starts_with("QT_FONT_DPI=") || entry.starts_with("FONTCONFIG_FILE="))
            continue;
        environment.push_back(entry);
    }
    environment.push_back("DISPLAY=" + display);
    environment.push_back("LSAN_OPTIONS=suppressions=" QT_LSAN_SUPPRESSIONS);
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

}  // namespace xvfb_test
