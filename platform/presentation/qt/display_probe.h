// Whether Qt can show windows here, decided before Qt is started: Qt ends
// the process when its platform plugin cannot open, so the start-up code
// asks first and falls back to another presentation when the answer is no.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/result.h"

namespace platform::qt {

// The variables that decide where Qt connects.
struct DisplayEnvironment {
    // QT_QPA_PLATFORM: a ';'-separated list, each "name[:options]"; unset is not the same as empty.
    std::optional<std::string> qpaPlatform;
    std::string x11Display;      // DISPLAY
    std::string waylandDisplay;  // WAYLAND_DISPLAY: a socket name or an absolute path
    std::string runtimeDir;      // XDG_RUNTIME_DIR, where a Wayland socket name lives
    // -platform on the command line, a list of the same form; Qt takes it over QT_QPA_PLATFORM.
    std::optional<std::string> platformArgument = std::nullopt;
};

// A connection a check keeps open until Qt has one of its own: an X server
// whose last client leaves resets, and Qt's connection made meanwhile fails
// and ends the process.  Empty when nothing is kept.
using DisplayHold = std::shared_ptr<void>;

// The checks that touch the system, so the decision can be tested without it.
struct DisplayChecks {
    std::function<bool(const std::string &platformName)> hasPlugin;
    // Each returns whether a connection was accepted; if not, why not.  The
    // X server's accepted connection is left open in `held`.
    std::function<bool(const std::string &display, std::string &whyNot, DisplayHold &held)> connectX11;
    std::function<bool(const std::string &socketPath, std::string &whyNot)> connectWayland;
    // Qt itself started on one entry of QT_QPA_PLATFORM, apart from this
    // process: for the platforms that need a framebuffer, EGL or the like,
    // which cannot be asked any other way.
    std::function<bool(const std::string &entry, std::string &whyNot)> tryPlatform;
};

struct PlatformChoice {
    // What QT_QPA_PLATFORM must say for Qt to start: the first entry of the
    // list that can open (Qt would stop at an earlier one that cannot), or
    // empty for Qt's own choice when the variable is unset or empty.
    std::string entry;
    // The connection the check of that entry kept open, to hold until Qt
    // has started.
    DisplayHold hold;
};

// The platform Qt is to start on; fails with the reasons when nothing can open.
Result<PlatformChoice> choosePlatform(const DisplayEnvironment &environment, const DisplayChecks &checks);

// QT_SCALE_FACTOR: whether Qt makes usable windows with it.  Zero and tiny
// factors give windows too small to see; large ones, windows wider than X
// can make.
bool usableScaleFactor(std::string_view value);

// The variables that set how large Qt draws; each unset when absent.  Qt
// multiplies the one factor for every screen by the screen's own, which
// QT_SCREEN_SCALE_FACTORS gives or else QT_FONT_DPI over 96.
struct ScaleEnvironment {
    std::optional<std::string> scaleFactor;         // QT_SCALE_FACTOR
    std::optional<std::string> screenScaleFactors;  // QT_SCREEN_SCALE_FACTORS: "f;f..." or "name=f;name=f..."
    std::optional<std::string> fontDpi;             // QT_FONT_DPI: a whole number
};

// A variable that must not reach Qt: what it says, and what it had to be.
struct RefusedScale {
    std::string variable;
    std::string value;
    std::string wanted;  // "a scale between 0.1 and 16"
};

// The variables whose values are no number, or would make the window too
// small to see or wider than X can make, alone or with QT_SCALE_FACTOR.
std::vector<RefusedScale> refusedScales(const ScaleEnvironment &environment);

// -platform NAME (or --platform NAME) in argv, as Qt reads it: the last one
// counts.  None when the command line names no platform.
std::optional<std::string> platformArgument(int argc, const char *const *argv);
// Takes every -platform and its value out of argv, so that Qt starts on
// the QT_QPA_PLATFORM that was chosen.
void removePlatformArguments(int &argc, char **argv);

// This process's environment, and the checks against the real system.
// tryPlatform starts a child process; it must run before this process
// starts Qt.
DisplayEnvironment processDisplayEnvironment();
ScaleEnvironment processScaleEnvironment();
DisplayChecks systemDisplayChecks();
// -platform in this process's command line (/proc/self/cmdline: the
// presentations' checks are not handed argv).
std::optional<std::string> commandLinePlatform();

}  // namespace platform::qt
