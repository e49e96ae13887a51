// Whether the start-up code may start Qt: decided from the environment and
// a connection that Qt is not the one to try.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "presentation/qt/display_probe.h"
#include "startup/qt_descriptors.h"

namespace {

using platform::qt::choosePlatform;
using platform::qt::DisplayChecks;
using platform::qt::DisplayEnvironment;
using platform::qt::DisplayHold;
using platform::qt::PlatformChoice;

// One environment, the answers the faked checks give in it, and the decision that must follow. The
// two bools stand for the servers, so no display is needed to run the table.
struct ProbeRow {
    const char *name;
    DisplayEnvironment environment;
    std::set<std::string> plugins;
    bool xAnswers;
    bool waylandAnswers;
    // Compared with the whole entry, options included: a row that holds "linuxfb:fb=/dev/fb1" does
    // not let plain "linuxfb" open.
    std::set<std::string> platformsThatOpen;  // what a trial of Qt opens
    std::optional<std::string> expected;      // what QT_QPA_PLATFORM is to say; none when Qt cannot run
    std::string reasonHas;                    // part of the reason when it cannot run
    // When several entries are tried, this is the last target, because each check overwrites the
    // one before it.
    std::string expectedTarget;               // what was connected to or tried, if anything
};

TEST(DisplayProbe, DecidesFromTheEnvironmentAndTheConnection) {
    // Wayland is left out on purpose of the table: rows that need its plugin give a set of their
    // own, and a row with this set and WAYLAND_DISPLAY shows the fall back to X.
    const std::set<std::string> usual{"xcb", "offscreen", "minimal", "vnc", "linuxfb", "eglfs", "minimalegl",
                                      "vkkhrdisplay"};
    const std::optional<std::string> unset;
    // The environment's values are QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY, XDG_RUNTIME_DIR and,
    // where given, the -platform value. An expected entry of "" leaves the choice to Qt, while
    // nullopt means Qt must not start. For "eglfs;xcb" with DISPLAY ":5", the trial of eglfs
    // fails, X then answers, the chosen entry is "xcb" alone and the last target is ":5". For
    // "vnc;xcb" the first entry is passed over without a trial, with the same result.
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
        // Platforms that show nothing on this machine's screen, though Qt would start on them.
        {"vnc serves the screen to the network", {"vnc", "", "", ""}, usual, false, false, {"vnc"}, std::nullopt,
         "\"vnc\" shows no window here", ""},
        {"minimal draws nowhere", {"minimal", "", "", ""}, usual, false, false, {"minimal"}, std::nullopt,
         "\"minimal\" shows no window", ""},
        {"a plugin of no known kind is not tried", {"directfb", "", "", ""}, {"directfb"}, false, false,
         {"directfb"}, std::nullopt, "\"directfb\" is not one that shows a window here", ""},
        {"vnc passed over for the X after it", {"vnc;xcb", ":5", "", ""}, usual, true, false, {}, "xcb", "", ":5"},
        // -platform on the command line comes before QT_QPA_PLATFORM, as in Qt.
        {"the command line over the variable", {"offscreen", ":5", "", "", "xcb"}, usual, true, false, {}, "xcb", "",
         ":5"},
        {"vnc on the command line", {"xcb", ":5", "", "", "vnc"}, usual, true, false, {}, std::nullopt,
         "\"vnc\" shows no window here", ""},
        {"a command line that names nothing", {"xcb", ":5", "", "", ";"}, usual, true, false, {}, std::nullopt,
         "-platform \";\" names no platform", ""},
        {"an empty -platform is Qt's own choice", {"vnc", ":5", "", "", ""}, usual, true, false, {}, "", "", ":5"},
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
        // Asked for by name without WAYLAND_DISPLAY, Qt connects to wayland-0 in XDG_RUNTIME_DIR.
        {"Wayland asked for with the default socket", {"wayland", "", "", "/run/user/1"}, {"wayland"}, false, true, {},
         "wayland", "", "/run/user/1/wayland-0"},
        {"wayland-egl with the default socket", {"wayland-egl", "", "", "/run/user/1"}, {"wayland-egl"}, false, true,
         {}, "wayland-egl", "", "/run/user/1/wayland-0"},
        {"Wayland in capitals with the default socket", {"Wayland", "", "", "/run/user/1"}, {"wayland"}, false, true,
         {}, "Wayland", "", "/run/user/1/wayland-0"},
        {"no compositor at the default socket", {"wayland", "", "", "/run/user/1"}, {"wayland"}, false, false, {},
         std::nullopt, "answers at /run/user/1/wayland-0 (WAYLAND_DISPLAY is not set", "/run/user/1/wayland-0"},
        {"the default socket without XDG_RUNTIME_DIR", {"wayland", "", "", ""}, {"wayland"}, false, true, {},
         std::nullopt, "XDG_RUNTIME_DIR is not set, where the Wayland socket wayland-0 would be", ""},
        {"X after no compositor at the default socket", {"wayland;xcb", ":5", "", "/run/user/1"}, {"wayland", "xcb"},
         true, false, {}, "xcb", "", ":5"},
    };
    for (const ProbeRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Stays empty when no connection or trial is made, which is what the rows with an empty
        // target demand.
        std::string connectedTo;
        // The connection the X check keeps open for Qt.
        const auto xConnection = std::make_shared<int>();
        DisplayChecks checks;
        // Looking up a plugin is not recorded as a target, since it contacts nothing. Rows refused
        // for want of a plugin therefore expect an empty target.
        checks.hasPlugin = [&](const std::string &name) { return row.plugins.count(name) != 0; };
        // Follows the contract the decision relies on: a failure fills in the reason and leaves
        // the hold alone, a success hands over the open connection.
        checks.connectX11 = [&](const std::string &display, std::string &why, DisplayHold &held) {
            connectedTo = display;
            if (!row.xAnswers) why = "the X server refused the connection";
            if (row.xAnswers) held = xConnection;
            return row.xAnswers;
        };
        // The socket arrives as a finished path, so this also tests how it is built: "wayland-0"
        // in "/run/user/1" becomes "/run/user/1/wayland-0", while "/tmp/w/socket" is passed on as
        // it stands.
        checks.connectWayland = [&](const std::string &socket, std::string &why) {
            connectedTo = socket;
            if (!row.waylandAnswers) why = "no Wayland compositor answers at " + socket;
            return row.waylandAnswers;
        };
        // The entry comes in with its options, because the device they name can decide whether the
        // platform opens.
        checks.tryPlatform = [&](const std::string &entry, std::string &why) {
            connectedTo = entry;
            const bool opens = row.platformsThatOpen.count(entry) != 0;
            // The wording matters to the table: rows for platforms that fail their trial look for
            // "no framebuffer" in the final reason, which shows that the check's own reason is
            // passed on.
            if (!opens) why = "Qt cannot open " + entry + " here (no framebuffer)";
            return opens;
        };
        const platform::Result<PlatformChoice> chosen = choosePlatform(row.environment, checks);
        // On a mismatch the message shows what came out instead: the entry if one was chosen,
        // otherwise the reason for refusing.
        EXPECT_EQ(chosen.ok(), row.expected.has_value()) << (chosen ? chosen->entry : chosen.reason());
        // The expectation above does not stop the row, so both sides are tested again before
        // either is read. A refused result has no entry, and a row that expects refusal has none
        // to compare.
        if (chosen && row.expected) {
            EXPECT_EQ(chosen->entry, *row.expected);
            // Qt on X gets the server the check kept open; on any other, nothing is kept.
            const bool onX = row.xAnswers && !connectedTo.empty() && connectedTo == row.environment.x11Display;
            // Compares the pointers, so it must be the very connection the check handed over. For
            // "xcb;offscreen" with a dead X server the last target is still ":5", but xAnswers is
            // false and the hold must be null.
            EXPECT_EQ(chosen->hold, onX ? xConnection : nullptr);
        }
        if (!chosen && !row.expected) {
            // An empty reasonHas is found in any string, so a row without one would check only
            // that the platform was refused.
            EXPECT_NE(chosen.reason().find(row.reasonHas), std::string::npos) << chosen.reason();
        }
        // Checked for refused rows as well. The vnc and Vulkan rows would open in a trial, and
        // their empty target proves that none was made.
        EXPECT_EQ(connectedTo, row.expectedTarget);
    }
}

// Both ends of the range belong to it: 0.1 and 16 are kept, 0.05 and 100 are not. The whole text
// must be a number, so "2x" and "1,5" fail, though blanks around it are allowed.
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

// Unlike a single factor, the three variables are judged together, because QT_SCALE_FACTOR
// multiplies what each of the other two yields.
TEST(DisplayProbe, ScaleAndDpiVariablesThatMakeNoUsableWindowAreRefused) {
    using platform::qt::ScaleEnvironment;
    const std::optional<std::string> unset;
    struct Row {
        ScaleEnvironment environment;
        // The order is fixed: QT_SCALE_FACTOR, then QT_SCREEN_SCALE_FACTORS, then QT_FONT_DPI.
        std::vector<std::string> refused;  // the variables dropped, in order
        std::string wantedHas;             // in the last one's range, when any
    };
    // The products must lie between 0.1 and 16. A dpi of 1536 is 1536 / 96 = 16 and fits, 1537 is
    // just over. With factor 4, 384 gives 4 * 4 = 16 and fits, 385 does not. With factor 10, the
    // screens may have 0.1 / 10 = 0.01 to 16 / 10 = 1.6, so 2 is refused. Screen factors and dpi
    // are not multiplied with each other: 16 and 1536 pass together. "0x60" and "0140" are 96 in
    // hexadecimal and octal, yet only plain decimal is taken.
    const std::vector<Row> rows{
        {{unset, unset, unset}, {}, ""},
        {{"", "", ""}, {}, ""},  // empty is Qt's default, as unset is
        {{"2", "1;1.5", "192"}, {}, ""},
        {{unset, "eDP-1=2;HDMI-1=1.25", unset}, {}, ""},
        {{unset, " 2 ;", " 144 "}, {}, ""},
        {{"1e300", unset, unset}, {"QT_SCALE_FACTOR"}, "a scale between 0.1 and 16"},
        // QT_SCREEN_SCALE_FACTORS: each factor, by order or by name.
        {{unset, "100", unset}, {"QT_SCREEN_SCALE_FACTORS"}, "a list of scales between 0.1 and 16"},
        {{unset, "1;0", unset}, {"QT_SCREEN_SCALE_FACTORS"}, ""},
        {{unset, "HDMI-1=nan", unset}, {"QT_SCREEN_SCALE_FACTORS"}, ""},
        {{unset, "HDMI-1=", unset}, {"QT_SCREEN_SCALE_FACTORS"}, ""},
        {{unset, "two", unset}, {"QT_SCREEN_SCALE_FACTORS"}, ""},
        {{unset, "16", unset}, {}, ""},
        {{unset, "16.5", unset}, {"QT_SCREEN_SCALE_FACTORS"}, ""},
        // QT_FONT_DPI: a whole number over 96 is the screens' factor.
        {{unset, unset, "100000"}, {"QT_FONT_DPI"}, "a dpi between 10 and 1536"},
        {{unset, unset, "1536"}, {}, ""},
        {{unset, unset, "1537"}, {"QT_FONT_DPI"}, ""},
        {{unset, unset, "10"}, {}, ""},
        {{unset, unset, "5"}, {"QT_FONT_DPI"}, ""},
        {{unset, unset, "-96"}, {"QT_FONT_DPI"}, ""},
        {{unset, unset, "96.5"}, {"QT_FONT_DPI"}, ""},
        {{unset, unset, "0x60"}, {"QT_FONT_DPI"}, ""},
        {{unset, unset, "0140"}, {"QT_FONT_DPI"}, ""},
        {{unset, unset, "99999999999999999999"}, {"QT_FONT_DPI"}, ""},
        // Together with QT_SCALE_FACTOR the product must fit.
        {{"10", "2", unset}, {"QT_SCREEN_SCALE_FACTORS"}, "between 0.01 and 1.6 with QT_SCALE_FACTOR 10"},
        {{"8", "2", unset}, {}, ""},
        {{"4", unset, "385"}, {"QT_FONT_DPI"}, "a dpi between 10 and 384 with QT_SCALE_FACTOR 4"},
        {{"4", unset, "384"}, {}, ""},
        {{"0.1", "0.5", unset}, {"QT_SCREEN_SCALE_FACTORS"}, "between 1 and 160 with QT_SCALE_FACTOR 0.1"},
        {{"0.5", "0.2", unset}, {}, ""},
        // A refused QT_SCALE_FACTOR counts as 1.
        {{"0", "16", "1536"}, {"QT_SCALE_FACTOR"}, ""},
        {{"-1", "100", "100000"}, {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI"}, ""},
    };
    for (const Row &row : rows) {
        // Keeps unset apart from empty in the trace, since an empty value is shown as a pair of
        // quotes.
        const auto shown = [](const std::optional<std::string> &v) { return v ? "\"" + *v + "\"" : "unset"; };
        SCOPED_TRACE(shown(row.environment.scaleFactor) + " " + shown(row.environment.screenScaleFactors) + " " +
                     shown(row.environment.fontDpi));
        const std::vector<platform::qt::RefusedScale> refused = platform::qt::refusedScales(row.environment);
        std::vector<std::string> names;
        for (const auto &one : refused) names.push_back(one.variable);
        // Comparing the whole list catches a variable refused without cause as well as one missed
        // or out of order.
        EXPECT_EQ(names, row.refused);
        // Only the last refusal is looked at in detail. In the rows that refuse one variable, that
        // is the one under test.
        if (!refused.empty()) {
            const platform::qt::RefusedScale &last = refused.back();
            // Finds the row's own value for the variable that was named. A name other than the
            // first two is taken for QT_SCREEN_SCALE_FACTORS, which is enough because the names
            // were compared above.
            const std::optional<std::string> &given = last.variable == "QT_SCALE_FACTOR" ? row.environment.scaleFactor
                                                      : last.variable == "QT_FONT_DPI"
                                                          ? row.environment.fontDpi
                                                          : row.environment.screenScaleFactors;
            // The value must come back unchanged, so that a message can show the user what was
            // set. The fallback covers a variable reported although the row leaves it unset, which
            // would otherwise have no value to read.
            EXPECT_EQ(last.value, given.value_or("")) << "the value as given";
            EXPECT_NE(last.wanted.find(row.wantedHas), std::string::npos) << last.wanted;
        }
    }
}

// Reading and removing are two calls that must agree on what counts as the option, so each row
// checks both on the same argument list.
TEST(DisplayProbe, PlatformOnTheCommandLineIsReadAndTakenOutAsQtReadsIt) {
    struct Row {
        std::vector<std::string> arguments;  // after the program's name
        std::optional<std::string> named;
        std::vector<std::string> left;
    };
    // One or two dashes make the option and three do not; "-platformtheme" shows that the whole
    // word must match. An option at the very end has no value and stays in place, whereas one
    // followed by an empty string has an empty value, and both are taken out.
    const std::vector<Row> rows{
        {{}, std::nullopt, {}},
        {{"-platform", "vnc"}, "vnc", {}},
        {{"--platform", "minimal"}, "minimal", {}},
        {{"-platform", "vnc", "-platform", "xcb"}, "xcb", {}},  // the last one counts
        {{"one", "-platform", "offscreen", "two"}, "offscreen", {"one", "two"}},
        {{"-platform"}, std::nullopt, {"-platform"}},  // no value: Qt takes nothing from it
        {{"-platformtheme", "gtk3", "---platform", "vnc", "platform", "x"}, std::nullopt,
         {"-platformtheme", "gtk3", "---platform", "vnc", "platform", "x"}},
        {{"-platform", ""}, "", {}},
    };
    for (const Row &row : rows) {
        // Owns the characters that argv points into. It is filled completely before the pointers
        // are taken, because a vector that grows can move its strings and leave the pointers
        // dangling.
        std::vector<std::string> strings{"tarvelin"};
        strings.insert(strings.end(), row.arguments.begin(), row.arguments.end());
        std::string trace;
        for (const std::string &s : strings) trace += "[" + s + "]";
        SCOPED_TRACE(trace);
        std::vector<char *> argv;
        for (std::string &s : strings) argv.push_back(s.data());
        // Ends the array as main's argv ends, with a null pointer that argc does not count.
        argv.push_back(nullptr);
        int argc = static_cast<int>(strings.size());
        // Must come before the removal, which takes away the very arguments that are read here.
        EXPECT_EQ(platform::qt::platformArgument(argc, argv.data()), row.named);
        // Changes both argc and the array in place. For "one -platform offscreen two", argc goes
        // from 5 to 3 and "two" moves up behind "one".
        platform::qt::removePlatformArguments(argc, argv.data());
        std::vector<std::string> left;
        for (int i = 1; i < argc; ++i) left.push_back(argv[static_cast<std::size_t>(i)]);
        EXPECT_EQ(left, row.left);
        // The terminating null has to move up with the arguments; otherwise code that walks argv
        // to its null would run on into leftover entries.
        EXPECT_EQ(argv[static_cast<std::size_t>(argc)], nullptr) << "argv ends where argc says";
        EXPECT_STREQ(argv[0], "tarvelin");
    }
}

TEST(DisplayProbe, QtStartsOnlyWithTheDescriptorsItNeeds) {
    constexpr long needs = platform::descriptorsQtNeeds;
    // Each row is the limit, the descriptors already open and whether the rest is enough. With 3
    // open, a limit of needs + 3 leaves exactly what is needed and passes, one less fails. A high
    // limit does not help by itself: 1024 - 1001 leaves 23. In the row 8 and 9 more are open than
    // the limit allows, so the difference is negative and must still count as too few.
    const std::vector<std::tuple<long, long, bool>> rows{
        {8, 3, false}, {8, 9, false}, {needs + 2, 3, false}, {needs + 3, 3, true}, {1024, 3, true}, {1024, 1001, false},
    };
    for (const auto &[limit, open, enough] : rows) {
        SCOPED_TRACE("limit " + std::to_string(limit) + ", open " + std::to_string(open));
        std::string why;
        EXPECT_EQ(platform::enoughDescriptors(limit, open, why), enough);
        // The reason must quote the limit that was passed in, and it must stay empty on success,
        // so a caller can tell from the text that nothing was wrong.
        if (!enough) EXPECT_NE(why.find("ulimit -n is " + std::to_string(limit)), std::string::npos) << why;
        else EXPECT_TRUE(why.empty()) << why;
    }
}

// Uses the system's own checks instead of fakes, with inputs that fail on any machine, so the
// result does not depend on whether a display is running.
TEST(DisplayProbe, RealChecksAnswerWithoutEndingTheProcess) {
    const DisplayChecks checks = platform::qt::systemDisplayChecks();
    EXPECT_TRUE(checks.hasPlugin("offscreen"));
    EXPECT_FALSE(checks.hasPlugin("no-such-platform"));
    // A plugin's file name is no key: Qt ends the process on QT_QPA_PLATFORM=wayland-generic.
    EXPECT_FALSE(checks.hasPlugin("wayland-generic"));
    std::string why;
    DisplayHold held;
    // The text has no colon and display number, so it names no X server even where one is running.
    EXPECT_FALSE(checks.connectX11("not a display name", why, held));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(held, nullptr) << "a failed connection is not kept";
    // Cleared so that the text tested next can only come from the Wayland check.
    why.clear();
    // An absolute path is used as it is, so neither XDG_RUNTIME_DIR nor a running compositor can
    // make this connection succeed.
    EXPECT_FALSE(checks.connectWayland("/nonexistent/wayland-0", why));
    // The path in the reason tells the user which socket was tried.
    EXPECT_NE(why.find("/nonexistent/wayland-0"), std::string::npos);
}

}  // namespace
