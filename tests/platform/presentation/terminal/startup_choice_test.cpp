// Where the program shows itself, as the start-up code decides: in a
// terminal it loads nothing of Qt, which lives in a module beside the
// program's binary; with a display announced it loads that module to ask,
// and a display it cannot reach, or a module that is not there, leaves it in
// the terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "terminal_program.h"

namespace {

using namespace terminal_test;

// No X server answers there: the socket it names does not exist.
const std::string unreachableDisplay = "env DISPLAY=:9999 ";

// The lines of the program's memory map that name `text`.
int mappingsOf(pid_t pid, const std::string &text) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    int found = 0;
    for (std::string line; std::getline(maps, line);)
        if (line.find(text) != std::string::npos) ++found;
    return found;
}

TEST_F(TerminalProgram, InATerminalItMapsNoneOfQt) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(session_->waitFor(beforeListFilled)) << session_->screen();
    ASSERT_GT(mappingsOf(programPid(), "/libc.so"), 0) << "not the program's map";
    EXPECT_EQ(mappingsOf(programPid(), "libQt6"), 0);
    EXPECT_EQ(mappingsOf(programPid(), "qt-presentation"), 0);
    session_->keys({"C-q"});
    expectEnded(0);
}

// The module is found from the program's own folder and asked; its probe
// says no, and the terminal shows the window.
TEST_F(TerminalProgram, ADisplayItCannotReachLeavesItInTheTerminal) {
    Start how;
    how.prefix = unreachableDisplay;
    ASSERT_NO_FATAL_FAILURE(start(how));
    ASSERT_TRUE(session_->waitFor(beforeListFilled)) << session_->screen();
    EXPECT_GT(mappingsOf(programPid(), "/qt-presentation.so"), 0) << "the module was not loaded to ask";
    session_->keys({"C-q"});
    expectEnded(0);
}

// A copy of the program with no module beside it: the terminal, as if no
// display were there.
TEST_F(TerminalProgram, WithoutItsQtModuleItRunsInTheTerminal) {
    const std::filesystem::path copy = dir_ / "bin" / "tarvelin";
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(TARVELIN_PROGRAM, copy);
    Start how;
    how.prefix = unreachableDisplay;
    how.program = copy.string();
    ASSERT_NO_FATAL_FAILURE(start(how));
    ASSERT_TRUE(session_->waitFor(beforeListFilled)) << session_->screen();
    EXPECT_EQ(mappingsOf(programPid(), "libQt6"), 0);
    session_->keys({"C-q"});
    expectEnded(0);
}

}  // namespace
