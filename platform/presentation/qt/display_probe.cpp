#include "presentation/qt/display_probe.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform::qt {

namespace {

// The scale Qt may draw at: below it the window is too small to see, and
// above it the main window is wider than the 32767 pixels X can make.
constexpr double smallestScaleFactor = 0.1;
constexpr double largestScaleFactor = 16;
// The dpi at which Qt draws at scale 1.
constexpr double unscaledDpi = 96;

struct PlatformEntry {
    std::string name;   // in lower case, as Qt looks it up
    std::string entry;  // as written, options included
};

// Empty parts are dropped, so ";xcb;;wayland" gives "xcb" and "wayland", and a text of separators
// alone gives an empty list. The loop ends because start moves past the size once the last part is
// taken.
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

std::string_view trimmed(std::string_view value) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!value.empty() && blank(value.front())) value.remove_prefix(1);
    while (!value.empty() && blank(value.back())) value.remove_suffix(1);
    return value;
}

// A decimal number and nothing else but blanks around it; not nan or inf.
std::optional<double> finiteNumber(std::string_view value) {
    value = trimmed(value);
    double number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(number)) return std::nullopt;
    return number;
}

std::string shortNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// "-platform", or "--platform": Qt drops one '-' of two.
bool isPlatformOption(const char *argument) {
    if (argument == nullptr || argument[0] != '-') return false;
    return std::strcmp(argument[1] == '-' ? argument + 1 : argument, "-platform") == 0;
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

// The socket Qt's Wayland client connects to, as libwayland-client finds
// it: WAYLAND_DISPLAY, or its default when that is unset; a name lives in
// XDG_RUNTIME_DIR.  Empty when a name has no runtime folder to be in.
constexpr const char *defaultWaylandDisplay = "wayland-0";

std::string waylandDisplayName(const DisplayEnvironment &environment) {
    return environment.waylandDisplay.empty() ? defaultWaylandDisplay : environment.waylandDisplay;
}

std::string waylandSocket(const DisplayEnvironment &environment) {
    const std::string display = waylandDisplayName(environment);
    if (display.starts_with('/')) return display;
    if (environment.runtimeDir.empty()) return {};
    return environment.runtimeDir + "/" + display;
}

// "wayland", and the plugins for particular buffer sharing: "wayland-egl",
// "wayland-xcomposite-egl", "wayland-xcomposite-glx".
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
        const std::string defaulted =
            environment.waylandDisplay.empty() ? " (WAYLAND_DISPLAY is not set: the default socket)" : "";
        if (socket.empty()) {
            whyNot = "XDG_RUNTIME_DIR is not set, where the Wayland socket " + waylandDisplayName(environment) +
                     " would be" + defaulted;
            return false;
        }
        if (checks.connectWayland(socket, whyNot)) return true;
        whyNot += defaulted;
        return false;
    }
    // Draws into memory only, for the tests: nothing to connect to.
    if (name == "offscreen") return true;
    // Show nothing on this machine's screen.
    if (name == "minimal") {
        whyNot = "the platform \"minimal\" shows no window: it draws nowhere";
        return false;
    }
    if (name == "vnc") {
        whyNot = "the platform \"vnc\" shows no window here: it serves the screen to any VNC client, "
                 "unauthenticated";
        return false;
    }
    if (name == "vkkhrdisplay") {
        whyNot = "the platform \"vkkhrdisplay\" shows Vulkan surfaces only, no widgets";
        return false;
    }
    // A framebuffer, a DRM device or an EGL display, if there is one: only Qt can tell.
    if (name == "linuxfb" || name == "eglfs" || name == "minimalegl") return checks.tryPlatform(platform.entry, whyNot);
    whyNot = "the platform \"" + name + "\" is not one that shows a window here";
    return false;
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
    const bool argued = environment.platformArgument.has_value();
    const std::optional<std::string> &named = argued ? environment.platformArgument : environment.qpaPlatform;
    if (!named || named->empty()) return qtsOwnChoice(environment, checks);
    const std::vector<PlatformEntry> entries = platformEntries(*named);
    if (entries.empty())
        return Failure{std::string(argued ? "-platform" : "QT_QPA_PLATFORM") + " \"" + *named + "\" names no platform"};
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
    const std::optional<double> factor = finiteNumber(value);
    return factor && *factor >= smallestScaleFactor && *factor <= largestScaleFactor;
}

std::vector<RefusedScale> refusedScales(const ScaleEnvironment &environment) {
    std::vector<RefusedScale> refused;
    const auto given = [](const std::optional<std::string> &value) { return value && !value->empty(); };
    double global = 1;
    if (given(environment.scaleFactor)) {
        if (usableScaleFactor(*environment.scaleFactor))
            global = *finiteNumber(*environment.scaleFactor);
        else
            refused.push_back({"QT_SCALE_FACTOR", *environment.scaleFactor,
                               "a scale between " + shortNumber(smallestScaleFactor) + " and " +
                                   shortNumber(largestScaleFactor)});
    }
    // A screen's own factor times the global one stays within the range.
    const double smallestScreenFactor = smallestScaleFactor / global;
    const double largestScreenFactor = largestScaleFactor / global;
    const std::string withGlobal = global != 1 ? " with QT_SCALE_FACTOR " + shortNumber(global) : "";
    if (given(environment.screenScaleFactors)) {
        bool usable = true;
        for (const std::string &entry : split(*environment.screenScaleFactors, ';')) {
            // "factor" for the screens in order, or "name=factor".
            const std::size_t equals = entry.rfind('=');
            const std::optional<double> factor =
                finiteNumber(std::string_view(entry).substr(equals == std::string::npos ? 0 : equals + 1));
            usable = usable && factor && *factor >= smallestScreenFactor && *factor <= largestScreenFactor;
        }
        if (!usable)
            refused.push_back({"QT_SCREEN_SCALE_FACTORS", *environment.screenScaleFactors,
                               "a list of scales between " + shortNumber(smallestScreenFactor) + " and " +
                                   shortNumber(largestScreenFactor) + withGlobal});
    }
    if (given(environment.fontDpi)) {
        // Qt reads a whole number (a leading 0 makes it octal) and scales
        // each screen by it over 96 dpi, never below 1; below 10 dpi, text
        // in points is too small to read.
        const long smallest = std::lround(std::ceil(smallestScaleFactor * unscaledDpi));
        const long largest = std::lround(std::floor(largestScreenFactor * unscaledDpi));
        const std::string_view dpi = trimmed(*environment.fontDpi);
        long value = 0;
        const auto [end, error] = std::from_chars(dpi.data(), dpi.data() + dpi.size(), value);
        const bool usable = !dpi.empty() && dpi.front() >= '1' && dpi.front() <= '9' && error == std::errc() &&
                            end == dpi.data() + dpi.size() && value >= smallest && value <= largest;
        if (!usable)
            refused.push_back({"QT_FONT_DPI", *environment.fontDpi,
                               "a dpi between " + std::to_string(smallest) + " and " + std::to_string(largest) +
                                   withGlobal});
    }
    return refused;
}

std::optional<std::string> platformArgument(int argc, const char *const *argv) {
    std::optional<std::string> named;
    for (int i = 1; i < argc; ++i)
        if (isPlatformOption(argv[i]) && i + 1 < argc && argv[i + 1] != nullptr) named = argv[++i];
    return named;
}

void removePlatformArguments(int &argc, char **argv) {
    int kept = argc > 0 ? 1 : 0;
    for (int i = kept; i < argc; ++i) {
        if (isPlatformOption(argv[i]) && i + 1 < argc) {
            ++i;
            continue;
        }
        argv[kept++] = argv[i];
    }
    for (int i = kept; i < argc; ++i) argv[i] = nullptr;
    argc = kept;
}

DisplayEnvironment processDisplayEnvironment() {
    auto variable = [](const char *name) {
        const char *value = std::getenv(name);
        return value != nullptr ? std::string(value) : std::string();
    };
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    return {platform != nullptr ? std::optional<std::string>(platform) : std::nullopt, variable("DISPLAY"),
            variable("WAYLAND_DISPLAY"), variable("XDG_RUNTIME_DIR"), commandLinePlatform()};
}

ScaleEnvironment processScaleEnvironment() {
    auto variable = [](const char *name) {
        const char *value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    return {variable("QT_SCALE_FACTOR"), variable("QT_SCREEN_SCALE_FACTORS"), variable("QT_FONT_DPI")};
}

}  // namespace platform::qt
