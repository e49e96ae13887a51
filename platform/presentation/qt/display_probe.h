// Whether Qt can show windows here, decided before Qt is started: Qt ends
// the process when its platform plugin cannot connect, so the start-up code
// asks first and falls back to another presentation when the answer is no.
#pragma once

#include <functional>
#include <string>

namespace platform::qt {

// The variables that decide where Qt connects.
struct DisplayEnvironment {
    std::string qpaPlatform;     // QT_QPA_PLATFORM: a ';'-separated list, each "name[:options]"
    std::string x11Display;      // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY: a socket name or an absolute path
    std::string runtimeDir;      // XDG_RUNTIME_DIR, where a Wayland socket name lives
};

// The checks that touch the system, so the decision can be tested without it.
struct DisplayChecks {
    std::function<bool(const std::string &platformName)> hasPlugin;
    // Each returns whether a connection was accepted; if not, why not.
    std::function<bool(const std::string &display, std::string &whyNot)> connectX11;
    std::function<bool(const std::string &socketPath, std::string &whyNot)> connectWayland;
};

bool canReachDisplay(const DisplayEnvironment &environment, const DisplayChecks &checks, std::string &whyNot);

// This process's environment, and the checks against the real system.
DisplayEnvironment processDisplayEnvironment();
DisplayChecks systemDisplayChecks();

}  // namespace platform::qt
