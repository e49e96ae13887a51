// Whether the start-up code may start Qt: decided from the environment and
// a connection that Qt is not the one to try.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "presentation/qt/display_probe.h"

namespace {

using platform::qt::canReachDisplay;
using platform::qt::DisplayChecks;
using platform::qt::DisplayEnvironment;

struct ProbeRow {
    const char *name;
    DisplayEnvironment environment;
    std::set<std::string> plugins;
    bool xAnswers;
    bool waylandAnswers;
    bool expected;
    std::string reasonHas;       // part of the reason when it cannot run
    std::string expectedTarget;  // what was connected to, if anything
};

TEST(DisplayProbe, DecidesFromTheEnvironmentAndTheConnection) {
    const std::set<std::string> usual{"xcb", "offscreen", "minimal", "vnc"};
    const std::vector<ProbeRow> rows{
        {"offscreen needs no display", {"offscreen", "", "", ""}, usual, false, false, true, "", ""},
        {"options after the name", {"offscreen:fontengine=freetype", "", "", ""}, usual, false, false, true, "", ""},
        {"vnc serves itself", {"vnc", "", "", ""}, usual, false, false, true, "", ""},
        {"a platform Qt does not have", {"cocoa", ":0", "", ""}, usual, true, false, false, "\"cocoa\"", ""},
        {"X that answers", {"", ":5", "", ""}, usual, true, false, true, "", ":5"},
        {"X that does not answer", {"", ":5", "", ""}, usual, false, false, false, "refused", ":5"},
        {"xcb asked for without DISPLAY", {"xcb", "", "", ""}, usual, true, false, false, "DISPLAY is not set", ""},
        {"nothing set at all", {"", "", "", ""}, usual, true, true, false, "neither DISPLAY nor WAYLAND_DISPLAY", ""},
        {"the first of a list that fails, the next that works", {"xcb;offscreen", ":5", "", ""}, usual, false, false,
         true, "", ":5"},
        {"Wayland without its plugin falls back to X", {"", ":5", "wayland-0", "/run/user/1"}, usual, true, true, true,
         "", ":5"},
        {"Wayland with its plugin", {"", "", "wayland-0", "/run/user/1"}, {"wayland"}, false, true, true, "",
         "/run/user/1/wayland-0"},
        {"a Wayland socket named by its path", {"wayland", "", "/tmp/w/socket", ""}, {"wayland"}, false, true, true, "",
         "/tmp/w/socket"},
        {"a Wayland compositor that does not answer", {"wayland", "", "wayland-1", "/run/user/1"}, {"wayland"}, false,
         false, false, "no Wayland compositor", "/run/user/1/wayland-1"},
    };
    for (const ProbeRow &row : rows) {
        SCOPED_TRACE(row.name);
        std::string connectedTo;
        DisplayChecks checks;
        checks.hasPlugin = [&](const std::string &name) { return row.plugins.count(name) != 0; };
        checks.connectX11 = [&](const std::string &display, std::string &why) {
            connectedTo = display;
            if (!row.xAnswers) why = "the X server refused the connection";
            return row.xAnswers;
        };
        checks.connectWayland = [&](const std::string &socket, std::string &why) {
            connectedTo = socket;
            if (!row.waylandAnswers) why = "no Wayland compositor answers at " + socket;
            return row.waylandAnswers;
        };
        std::string whyNot;
        EXPECT_EQ(canReachDisplay(row.environment, checks, whyNot), row.expected);
        if (!row.expected) {
            EXPECT_NE(whyNot.find(row.reasonHas), std::string::npos) << whyNot;
        }
        EXPECT_EQ(connectedTo, row.expectedTarget);
    }
}

TEST(DisplayProbe, RealChecksAnswerWithoutEndingTheProcess) {
    const DisplayChecks checks = platform::qt::systemDisplayChecks();
    EXPECT_TRUE(checks.hasPlugin("offscreen"));
    EXPECT_FALSE(checks.hasPlugin("no-such-platform"));
    std::string why;
    EXPECT_FALSE(checks.connectX11("not a display name", why));
    EXPECT_FALSE(why.empty());
    why.clear();
    EXPECT_FALSE(checks.connectWayland("/nonexistent/wayland-0", why));
    EXPECT_NE(why.find("/nonexistent/wayland-0"), std::string::npos);
}

}  // namespace
