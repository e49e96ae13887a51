// A Wayland compositor of the test's own: weston with its headless backend
// (no screen, no input devices), in a runtime folder of its own, with its
// debugging extension on so that the test can read its scene graph (which
// windows it shows, where, how large) and take screenshots.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

namespace wayland_test {

inline constexpr std::chrono::seconds generous{60};

// Why a test cannot have a compositor with Qt on it here, or empty: weston
// or Qt's Wayland platform plugin is not installed.
std::string whyNoWayland();

// A view of weston's scene graph: what it is ("top-level window 'Tarvelin'
// of tarvelin"), the client's process, and where it is on the output.
struct View {
    std::string label;
    long pid = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The views of a scene graph as weston-debug prints it.
std::vector<View> viewsOf(const std::string &sceneGraph);

class HeadlessCompositor {
public:
    // Listens on `socket` in a new runtime folder; running() says whether
    // it accepts connections there.
    explicit HeadlessCompositor(const std::string &socket = "wayland-0");
    ~HeadlessCompositor();
    HeadlessCompositor(const HeadlessCompositor &) = delete;
    HeadlessCompositor &operator=(const HeadlessCompositor &) = delete;

    bool running() const { return accepting_; }
    const std::string &runtimeDir() const { return runtimeDir_; }
    const std::string &socket() const { return socket_; }
    // What weston wrote, for a failure's message.
    std::string log() const;

    // Its scene graph now (weston-debug scene-graph); empty if it cannot be read.
    std::string sceneGraph() const;
    // The view of the top-level window titled `title` of process `pid`, as
    // soon as weston shows it; none if it does not while `waiting` says to
    // go on (it is called between looks), within the limit.
    std::optional<View> waitForTopLevel(const std::string &title, long pid,
                                        const std::function<bool()> &waiting) const;
    // The output as a PNG file (weston-screenshooter), or empty.
    std::string screenshot() const;

    // The variables that put a program on this compositor: XDG_RUNTIME_DIR,
    // and WAYLAND_DISPLAY unless `defaultSocket` (then the socket must be
    // wayland-0, which libwayland-client takes when it is unset).
    std::vector<std::string> clientVariables(bool defaultSocket = false) const;

private:
    std::string runtimeDir_;
    std::string socket_;
    std::unique_ptr<testing_support::ChildProcess> weston_;
    bool accepting_ = false;
};

// This process's environment without what chooses a display, with `extra`.
std::vector<std::string> environmentWith(const std::vector<std::string> &extra);

}  // namespace wayland_test
