// Qt's variables set to what Qt cannot work with, with an X server there:
// the program either shows a window of its usual size or refuses in one
// line, and Qt never gets to end it.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "xvfb_screen.h"

namespace {

using namespace xvfb_test;

// The program on `screen` with its standard error read into `errors`, and
// no terminal (its input is /dev/null, its output a pipe); `command` is
// the program and its arguments.
class ProgramOnScreen {
public:
    ProgramOnScreen(const std::string &display, const std::vector<std::string> &variables,
                    const std::vector<std::string> &command = {TARVELIN_PROGRAM}) {
        int err[2];
        if (::pipe2(err, O_CLOEXEC) != 0) return;
        const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        testing_support::ChildStart start;
        start.environment = programEnvironment(display, variables);
        start.descriptors = {{nothing, STDIN_FILENO}, {err[1], STDOUT_FILENO}, {err[1], STDERR_FILENO}};
        program_ = std::make_unique<testing_support::ChildProcess>(command, start);
        if (nothing >= 0) ::close(nothing);
        ::close(err[1]);
        errors_ = err[0];
    }
    ~ProgramOnScreen() {
        if (errors_ >= 0) ::close(errors_);
    }

    testing_support::ChildProcess &process() { return *program_; }
    // What it wrote, once it has ended.
    std::string output() {
        // Reading drains the pipe, so a second call returns an empty text.
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(errors_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    std::unique_ptr<testing_support::ChildProcess> program_;
    int errors_ = -1;
};

// The lines the program itself wrote (Qt adds notes of its own).
std::vector<std::string> programLines(const std::string &output) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < output.size()) {
        // A last line without a newline ends at the end of the text. For "tarvelin: a\nqt" the
        // first line ends at 11, the next starts at 12 and ends at 14, and start becomes 15, past
        // the size, which ends the loop.
        const std::size_t end = std::min(output.find('\n', start), output.size());
        const std::string line = output.substr(start, end - start);
        if (line.starts_with("tarvelin:")) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

TEST(XvfbEnvironment, AScaleFactorThatHidesTheWindowIsDroppedWithAWarning) {
    VirtualScreen screen;
    ASSERT_FALSE(screen.display.empty()) << "Xvfb did not start";
    ScreenWatch watch(screen.display);
    ASSERT_TRUE(watch.connected());

    // The first row gives the usual size; the others must match it.  Each
    // is a variable and its value, and whether it is warned of.
    const std::vector<std::pair<const char *, bool>> rows{
        {nullptr, false},
        {"QT_SCALE_FACTOR=0", true},
        {"QT_SCALE_FACTOR=-1", true},
        {"QT_SCALE_FACTOR=nan", true},
        {"QT_SCALE_FACTOR=1e300", true},
        // Alone, each made a window of 32767 by 32767 pixels and gigabytes of memory.
        {"QT_SCREEN_SCALE_FACTORS=100", true},
        {"QT_FONT_DPI=100000", true},
    };
    std::pair<int, int> usual{0, 0};
    for (const auto &[assignment, warned] : rows) {
        SCOPED_TRACE(assignment != nullptr ? assignment : "unset");
        std::vector<std::string> variables;
        if (assignment != nullptr) variables.push_back(assignment);
        ProgramOnScreen run(screen.display, variables);
        ASSERT_TRUE(run.process().started());
        const xcb_window_t window = watch.waitForMapped("Tarvelin", run.process());
        ASSERT_NE(window, XCB_WINDOW_NONE) << "no window named Tarvelin was mapped";
        const std::pair<int, int> size = watch.size(window);
        if (assignment == nullptr) {
            usual = size;
            EXPECT_GT(size.first, 200);
            EXPECT_GT(size.second, 200);
        } else {
            EXPECT_EQ(size, usual);
        }
        watch.askToClose(window);
        const std::optional<int> status = run.process().waitFor(generous);
        ASSERT_TRUE(status.has_value()) << "the program did not end after the close request";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status;
        const std::vector<std::string> lines = programLines(run.output());
        if (warned) {
            ASSERT_EQ(lines.size(), 1u);
            const std::string given = assignment;
            const std::string name = given.substr(0, given.find('='));
            const std::string value = given.substr(given.find('=') + 1);
            EXPECT_NE(lines[0].find(name + " \"" + value + "\" is not "), std::string::npos) << lines[0];
            EXPECT_NE(lines[0].find("; it is ignored."), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

TEST(XvfbEnvironment, PlatformsQtCannotOpenAreRefusedInOneLineOrPassedOver) {
    VirtualScreen screen;
    ASSERT_FALSE(screen.display.empty()) << "Xvfb did not start";
    ScreenWatch watch(screen.display);
    ASSERT_TRUE(watch.connected());

    struct Row {
        const char *platform;
        bool shows;             // on X, the list's later entry
        const char *reasonHas;  // in the one line, when it refuses
        bool onCommandLine = false;  // -platform, with QT_QPA_PLATFORM=xcb
    };
    const std::vector<Row> rows{
        {";;;", false, "QT_QPA_PLATFORM \";;;\" names no platform"},
        {":", false, "QT_QPA_PLATFORM \":\" names no platform"},
        {";:;", false, "names no platform"},
        {"linuxfb:fb=/nonexistent/fb7", false, "the platform \"linuxfb\" cannot open here"},
        {"vkkhrdisplay", false, "Vulkan"},
        {"linuxfb:fb=/nonexistent/fb7;xcb", true, ""},
        {"", true, ""},
        // Qt would start on these and show nothing; vnc would listen on port 5900 for anyone.
        {"vnc", false, "the platform \"vnc\" shows no window here"},
        {"minimal", false, "the platform \"minimal\" shows no window"},
        {"vnc", false, "the platform \"vnc\" shows no window here", true},
        {"vnc;xcb", true, ""},
        {"xcb", true, "", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.onCommandLine ? "-platform " : "QT_QPA_PLATFORM=") + row.platform);
        std::vector<std::string> command{TARVELIN_PROGRAM};
        if (row.onCommandLine) command.insert(command.end(), {"-platform", row.platform});
        ProgramOnScreen run(screen.display,
                            {std::string("QT_QPA_PLATFORM=") + (row.onCommandLine ? "xcb" : row.platform)}, command);
        ASSERT_TRUE(run.process().started());
        if (row.shows) {
            const xcb_window_t window = watch.waitForMapped("Tarvelin", run.process());
            ASSERT_NE(window, XCB_WINDOW_NONE) << "no window named Tarvelin was mapped: " << run.output();
            watch.askToClose(window);
        }
        const std::optional<int> status = run.process().waitFor(generous);
        ASSERT_TRUE(status.has_value()) << "the program did not end";
        const std::string output = run.output();
        ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << ": " << output;
        const std::vector<std::string> lines = programLines(output);
        if (row.shows) {
            EXPECT_EQ(WEXITSTATUS(*status), 0);
            EXPECT_TRUE(lines.empty()) << output;
        } else {
            EXPECT_EQ(WEXITSTATUS(*status), 1);
            ASSERT_EQ(lines.size(), 1u) << output;
            EXPECT_EQ(lines[0].rfind("tarvelin: cannot start: nowhere to show its window (Qt: ", 0), 0u) << lines[0];
            EXPECT_NE(lines[0].find(row.reasonHas), std::string::npos) << lines[0];
        }
    }
}

TEST(XvfbEnvironment, TooFewDescriptorsAreRefusedInOneLineBeforeQtStarts) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // UBSan's check of a virtual call makes a pipe to test the memory: with
    // no descriptor free it faults the scan's correct code.
    GTEST_SKIP() << "the sanitizers' runtimes cannot work without descriptors of their own";
#endif
    VirtualScreen screen;
    ASSERT_FALSE(screen.display.empty()) << "Xvfb did not start";
    // The shell lowers the limit in the child (setrlimit, soft and hard) and
    // execs the program: GLib could not make its wake-up descriptor and
    // ended the process with SIGTRAP.
    ProgramOnScreen run(screen.display, {}, {"/bin/sh", "-c", "ulimit -n 8 && exec \"$0\"", TARVELIN_PROGRAM});
    ASSERT_TRUE(run.process().started());
    const std::optional<int> status = run.process().waitFor(generous);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    const std::string output = run.output();
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << ": " << output;
    EXPECT_EQ(WEXITSTATUS(*status), 1) << output;
    const std::vector<std::string> lines = programLines(output);
    ASSERT_EQ(lines.size(), 1u) << output;
    EXPECT_EQ(lines[0].rfind("tarvelin: cannot start: nowhere to show its window (Qt: too few file descriptors "
                             "(ulimit -n is 8, ", 0), 0u)
        << lines[0];
}

TEST(XvfbEnvironment, NoFontsAreWarnedOfOnceAndTheProgramStillRuns) {
    VirtualScreen screen;
    ASSERT_FALSE(screen.display.empty()) << "Xvfb did not start";
    ScreenWatch watch(screen.display);
    ASSERT_TRUE(watch.connected());
    // A fontconfig with no font folder, and a cache of its own.
    char folder[] = "/tmp/tarvelin-no-fonts-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string config = std::string(folder) + "/fonts.conf";
    {
        std::ofstream file(config);
        file << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><cachedir>"
             << folder << "/cache</cachedir></fontconfig>\n";
    }
    ProgramOnScreen run(screen.display, {"FONTCONFIG_FILE=" + config});
    ASSERT_TRUE(run.process().started());
    const xcb_window_t window = watch.waitForMapped("Tarvelin", run.process());
    EXPECT_NE(window, XCB_WINDOW_NONE) << "no window named Tarvelin was mapped";
    if (window != XCB_WINDOW_NONE) watch.askToClose(window);
    const std::optional<int> status = run.process().waitFor(generous);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(status.has_value()) << "the program did not end after the close request";
    const std::string output = run.output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "status " << *status << ": " << output;
    const std::vector<std::string> lines = programLines(output);
    ASSERT_EQ(lines.size(), 1u) << output;
    EXPECT_NE(lines[0].find("Qt finds no font to draw text with"), std::string::npos) << lines[0];
}

}  // namespace
