#include "presentation/qt/display_probe.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace platform::qt {

namespace {

constexpr double smallestScaleFactor = 0.1;
constexpr double largestScaleFactor = 16;

struct PlatformEntry {
    std::string name;   // in lower case, as Qt looks it up
    std::string entry;  // as written, options included
};

std::vector<std::string> split(const std::string &text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The list as Qt reads it: empty entries and empty fields are skipped, and
// the first field left is the name.
std::vector<PlatformEntry> platformEntries(const std::string &list) {
    std::vector<PlatformEntry> entries;
    for (const std::string &entry : split(list, ';')) {
        const std::vector<std::string> fields = split(entry, ':');
        if (fields.empty()) continue;
        std::string name = fields.front();
        for (char &c : name)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        entries.push_back({name, entry});
    }
    return entries;
}

std::string waylandSocket(const DisplayEnvironment &environment) {
    if (environment.waylandDisplay.starts_with('/')) return environment.waylandDisplay;
    if (environment.runtimeDir.empty()) return {};
    return environment.runtimeDir + "/" + environment.waylandDisplay;
}

bool isWayland(std::string_view name) { return name.starts_with("wayland"); }

// One platform plugin, as Qt would try it.
bool canRunPlatform(const PlatformEntry &platform, const DisplayEnvironment &environment,
                    const DisplayChecks &checks, std::string &whyNot, DisplayHold &held) {
    const std::string &name = platform.name;
    if (!checks.hasPlugin(name)) {
        whyNot = "Qt has no platform plugin \"" + name + "\"";
        return false;
    }
    if (name == "xcb") {
        if (environment.x11Display.empty()) {
            whyNot = "DISPLAY is not set";
            return false;
        }
        return checks.connectX11(environment.x11Display, whyNot, held);
    }
    if (isWayland(name)) {
        const std::string socket = waylandSocket(environment);
        if (environment.waylandDisplay.empty() || socket.empty()) {
            whyNot = "WAYLAND_DISPLAY or XDG_RUNTIME_DIR is not set";
            return false;
        }
        return checks.connectWayland(socket, whyNot);
    }
    // Nothing to connect to, and nothing to fail.
    if (name == "offscreen" || name == "minimal" || name == "vnc") return true;
    if (name == "vkkhrdisplay") {
        whyNot = "the platform \"vkkhrdisplay\" shows Vulkan surfaces only, no widgets";
        return false;
    }
    // linuxfb, eglfs, minimalegl and any other: only Qt can tell.
    return checks.tryPlatform(platform.entry, whyNot);
}

Result<PlatformChoice> qtsOwnChoice(const DisplayEnvironment &environment, const DisplayChecks &checks) {
    // Wayland when a compositor is announced, else X.
    if (environment.waylandDisplay.empty() && environment.x11Display.empty())
        return Failure{"neither DISPLAY nor WAYLAND_DISPLAY is set"};
    std::vector<PlatformEntry> tried;
    if (!environment.waylandDisplay.empty()) tried.push_back({"wayland", "wayland"});
    tried.push_back({"xcb", "xcb"});
    std::string reasons;
    for (const PlatformEntry &platform : tried) {
        std::string why;
        DisplayHold held;
        if (canRunPlatform(platform, environment, checks, why, held)) return PlatformChoice{std::string(), held};
        reasons += (reasons.empty() ? "" : "; ") + why;
    }
    return Failure{reasons};
}

}  // namespace

Result<PlatformChoice> choosePlatform(const DisplayEnvironment &environment, const DisplayChecks &checks) {
    if (!environment.qpaPlatform || environment.qpaPlatform->empty()) return qtsOwnChoice(environment, checks);
    const std::vector<PlatformEntry> entries = platformEntries(*environment.qpaPlatform);
    if (entries.empty()) return Failure{"QT_QPA_PLATFORM \"" + *environment.qpaPlatform + "\" names no platform"};
    std::string reasons;
    for (const PlatformEntry &platform : entries) {
        std::string why;
        DisplayHold held;
        if (canRunPlatform(platform, environment, checks, why, held)) return PlatformChoice{platform.entry, held};
        reasons += (reasons.empty() ? "" : "; ") + why;
    }
    return Failure{reasons};
}

bool usableScaleFactor(std::string_view value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!value.empty() && blank(value.front())) value.remove_prefix(1);
    while (!value.empty() && blank(value.back())) value.remove_suffix(1);
    double factor = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), factor);
    return error == std::errc() && end == value.data() + value.size() && std::isfinite(factor) &&
           factor >= smallestScaleFactor && factor <= largestScaleFactor;
}

DisplayEnvironment processDisplayEnvironment() {
    auto variable = [](const char *name) {
        const char *value = std::getenv(name);
        return value != nullptr ? std::string(value) : std::string();
    };
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    return {platform != nullptr ? std::optional<std::string>(platform) : std::nullopt, variable("DISPLAY"),
            variable("WAYLAND_DISPLAY"), variable("XDG_RUNTIME_DIR")};
}

}  // namespace platform::qt
