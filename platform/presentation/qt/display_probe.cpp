#include "presentation/qt/display_probe.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace platform::qt {

namespace {

std::vector<std::string> platformNames(const std::string &list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        std::string entry = list.substr(start, end - start);
        entry = entry.substr(0, entry.find(':'));  // options follow a ':'
        if (!entry.empty()) names.push_back(entry);
        start = end + 1;
    }
    return names;
}

std::string waylandSocket(const DisplayEnvironment &environment) {
    if (environment.waylandDisplay.starts_with('/')) return environment.waylandDisplay;
    if (environment.runtimeDir.empty()) return {};
    return environment.runtimeDir + "/" + environment.waylandDisplay;
}

bool isWayland(std::string_view name) { return name.starts_with("wayland"); }

// One platform plugin, as Qt would try it.
bool canRunPlatform(const std::string &name, const DisplayEnvironment &environment, const DisplayChecks &checks,
                    std::string &whyNot) {
    if (!checks.hasPlugin(name)) {
        whyNot = "Qt has no platform plugin \"" + name + "\"";
        return false;
    }
    if (name == "xcb") {
        if (environment.x11Display.empty()) {
            whyNot = "DISPLAY is not set";
            return false;
        }
        return checks.connectX11(environment.x11Display, whyNot);
    }
    if (isWayland(name)) {
        const std::string socket = waylandSocket(environment);
        if (environment.waylandDisplay.empty() || socket.empty()) {
            whyNot = "WAYLAND_DISPLAY or XDG_RUNTIME_DIR is not set";
            return false;
        }
        return checks.connectWayland(socket, whyNot);
    }
    // offscreen, minimal, vnc, linuxfb, eglfs: nothing to connect to first.
    return true;
}

}  // namespace

bool canReachDisplay(const DisplayEnvironment &environment, const DisplayChecks &checks, std::string &whyNot) {
    std::vector<std::string> names = platformNames(environment.qpaPlatform);
    if (names.empty()) {
        // Qt's own choice: Wayland when a compositor is announced, else X.
        if (!environment.waylandDisplay.empty()) names.push_back("wayland");
        names.push_back("xcb");
        if (environment.waylandDisplay.empty() && environment.x11Display.empty()) {
            whyNot = "neither DISPLAY nor WAYLAND_DISPLAY is set";
            return false;
        }
    }
    std::string reasons;
    for (const std::string &name : names) {
        std::string why;
        if (canRunPlatform(name, environment, checks, why)) return true;
        reasons += (reasons.empty() ? "" : "; ") + why;
    }
    whyNot = reasons;
    return false;
}

DisplayEnvironment processDisplayEnvironment() {
    auto variable = [](const char *name) {
        const char *value = std::getenv(name);
        return value != nullptr ? std::string(value) : std::string();
    };
    return {variable("QT_QPA_PLATFORM"), variable("DISPLAY"), variable("WAYLAND_DISPLAY"),
            variable("XDG_RUNTIME_DIR")};
}

}  // namespace platform::qt
