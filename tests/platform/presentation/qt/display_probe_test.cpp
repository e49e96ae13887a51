// Whether the start-up code may start Qt: decided from the environment and
// a connection that Qt is not the one to try.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "presentation/qt/display_probe.h"

namespace {

using platform::qt::choosePlatform;
using platform::qt::DisplayChecks;
using platform::qt::DisplayEnvironment;
using platform::qt::DisplayHold;
using platform::qt::PlatformChoice;

struct ProbeRow {
    const char *name;
    DisplayEnvironment environment;
    std::set<std::string> plugins;
    bool xAnswers;
    bool waylandAnswers;
    std::set<std::string> platformsThatOpen;  // what a trial of Qt opens
    std::optional<std::string> expected;      // what QT_QPA_PLATFORM is to say; none when Qt cannot run
    std::string reasonHas;                    // part of the reason when it cannot run
    std::string expectedTarget;               // what was connected to or tried, if anything
};

TEST(DisplayProbe, DecidesFromTheEnvironmentAndTheConnection) {
    const std::set<std::string> usual{"xcb", "offscreen", "minimal", "vnc", "linuxfb", "eglfs", "minimalegl",
                                      "vkkhrdisplay"};
    const std::optional<std::string> unset;
    const std::vector<ProbeRow> rows{
        // Lists Qt reads as naming nothing: it would end the process.
        {"only separators", {";;;", ":5", "", ""}, usual, true, false, {}, std::nullopt, "names no platform", ""},
        {"a lone colon", {":", ":5", "", ""}, usual, true, false, {}, std::nullopt, "names no platform", ""},
        {"empty fields everywhere", {";:;::;", ":5", "", ""}, usual, true, false, {}, std::nullopt,
         "names no platform", ""},
        // Set but empty is Qt's own choice, as unset is.
        {"empty is Qt's own choice", {"", ":5", "", ""}, usual, true, false, {}, "", "", ":5"},
        {"unset is Qt's own choice", {unset, ":5", "", ""}, usual, true, false, {}, "", "", ":5"},
        {"the name after empty fields, as Qt reads it", {":xcb", ":5", "", ""}, usual, true, false, {}, ":xcb", "",
         ":5"},
        {"names in any case", {"XCB", ":5", "", ""}, usual, true, false, {}, "XCB", "", ":5"},
        // Platforms that need hardware: Qt tried apart, with the entry's options.
        {"linuxfb without a framebuffer", {"linuxfb", "", "", ""}, usual, false, false, {}, std::nullopt,
         "no framebuffer", "linuxfb"},
        {"eglfs without DRM", {"eglfs", "", "", ""}, usual, false, false, {}, std::nullopt, "no framebuffer",
         "eglfs"},
        {"minimalegl without EGL", {"minimalegl", "", "", ""}, usual, false, false, {}, std::nullopt,
         "no framebuffer", "minimalegl"},
        {"linuxfb with the device it names", {"linuxfb:fb=/dev/fb1", "", "", ""}, usual, false, false,
         {"linuxfb:fb=/dev/fb1"}, "linuxfb:fb=/dev/fb1", "", "linuxfb:fb=/dev/fb1"},
        {"the one that opens, not the failing one before it", {"eglfs;xcb", ":5", "", ""}, usual, true, false, {},
         "xcb", "", ":5"},
        {"Vulkan surfaces only", {"vkkhrdisplay", "", "", ""}, usual, false, false, {"vkkhrdisplay"}, std::nullopt,
         "Vulkan", ""},
        // Platforms with nothing to connect to.
        {"offscreen needs no display", {"offscreen", "", "", ""}, usual, false, false, {}, "offscreen", "", ""},
        {"options after the name", {"offscreen:fontengine=freetype", "", "", ""}, usual, false, false, {},
         "offscreen:fontengine=freetype", "", ""},
        {"vnc serves itself", {"vnc", "", "", ""}, usual, false, false, {}, "vnc", "", ""},
        {"a platform Qt does not have", {"cocoa", ":0", "", ""}, usual, true, false, {}, std::nullopt, "\"cocoa\"",
         ""},
        // X and Wayland.
        {"X that answers", {unset, ":5", "", ""}, usual, true, false, {}, "", "", ":5"},
        {"X that does not answer", {unset, ":5", "", ""}, usual, false, false, {}, std::nullopt, "refused", ":5"},
        {"xcb asked for without DISPLAY", {"xcb", "", "", ""}, usual, true, false, {}, std::nullopt,
         "DISPLAY is not set", ""},
        {"nothing set at all", {unset, "", "", ""}, usual, true, true, {}, std::nullopt,
         "neither DISPLAY nor WAYLAND_DISPLAY", ""},
        {"the first of a list that fails, the next that works", {"xcb;offscreen", ":5", "", ""}, usual, false, false,
         {}, "offscreen", "", ":5"},
        {"Wayland without its plugin falls back to X", {unset, ":5", "wayland-0", "/run/user/1"}, usual, true, true,
         {}, "", "", ":5"},
        {"Wayland with its plugin", {unset, "", "wayland-0", "/run/user/1"}, {"wayland"}, false, true, {}, "", "",
         "/run/user/1/wayland-0"},
        {"a Wayland socket named by its path", {"wayland", "", "/tmp/w/socket", ""}, {"wayland"}, false, true, {},
         "wayland", "", "/tmp/w/socket"},
        {"a Wayland compositor that does not answer", {"wayland", "", "wayland-1", "/run/user/1"}, {"wayland"}, false,
         false, {}, std::nullopt, "no Wayland compositor", "/run/user/1/wayland-1"},
    };
    for (const ProbeRow &row : rows) {
        SCOPED_TRACE(row.name);
        std::string connectedTo;
        // The connection the X check keeps open for Qt.
        const auto xConnection = std::make_shared<int>();
        DisplayChecks checks;
        checks.hasPlugin = [&](const std::string &name) { return row.plugins.count(name) != 0; };
        checks.connectX11 = [&](const std::string &display, std::string &why, DisplayHold &held) {
            connectedTo = display;
            if (!row.xAnswers) why = "the X server refused the connection";
            if (row.xAnswers) held = xConnection;
            return row.xAnswers;
        };
        checks.connectWayland = [&](const std::string &socket, std::string &why) {
            connectedTo = socket;
            if (!row.waylandAnswers) why = "no Wayland compositor answers at " + socket;
            return row.waylandAnswers;
        };
        checks.tryPlatform = [&](const std::string &entry, std::string &why) {
            connectedTo = entry;
            const bool opens = row.platformsThatOpen.count(entry) != 0;
            if (!opens) why = "Qt cannot open " + entry + " here (no framebuffer)";
            return opens;
        };
        const platform::Result<PlatformChoice> chosen = choosePlatform(row.environment, checks);
        EXPECT_EQ(chosen.ok(), row.expected.has_value()) << (chosen ? chosen->entry : chosen.reason());
        if (chosen && row.expected) {
            EXPECT_EQ(chosen->entry, *row.expected);
            // Qt on X gets the server the check kept open; on any other, nothing is kept.
            const bool onX = row.xAnswers && !connectedTo.empty() && connectedTo == row.environment.x11Display;
            EXPECT_EQ(chosen->hold, onX ? xConnection : nullptr);
        }
        if (!chosen && !row.expected) {
            EXPECT_NE(chosen.reason().find(row.reasonHas), std::string::npos) << chosen.reason();
        }
        EXPECT_EQ(connectedTo, row.expectedTarget);
    }
}

TEST(DisplayProbe, OnlyAScaleFactorThatMakesAVisibleWindowIsKept) {
    const std::vector<std::pair<const char *, bool>> rows{
        {"0", false},      {"-1", false},    {"0.0", false}, {"1e-300", false}, {"0.05", false},
        {"nan", false},    {"inf", false},   {"1e300", false}, {"100", false},  {"abc", false},
        {"2x", false},     {"", false},      {"1,5", false},
        {"1", true},       {"2", true},      {"1.5", true},  {" 2 ", true},     {"0.1", true},
        {"16", true},
    };
    for (const auto &[value, usable] : rows) {
        SCOPED_TRACE(value);
        EXPECT_EQ(platform::qt::usableScaleFactor(value), usable);
    }
}

TEST(DisplayProbe, RealChecksAnswerWithoutEndingTheProcess) {
    const DisplayChecks checks = platform::qt::systemDisplayChecks();
    EXPECT_TRUE(checks.hasPlugin("offscreen"));
    EXPECT_FALSE(checks.hasPlugin("no-such-platform"));
    std::string why;
    DisplayHold held;
    EXPECT_FALSE(checks.connectX11("not a display name", why, held));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(held, nullptr) << "a failed connection is not kept";
    why.clear();
    EXPECT_FALSE(checks.connectWayland("/nonexistent/wayland-0", why));
    EXPECT_NE(why.find("/nonexistent/wayland-0"), std::string::npos);
}

}  // namespace
