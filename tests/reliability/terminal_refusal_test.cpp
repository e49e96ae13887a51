// Every way the program refuses to start, run in a terminal: exactly one
// line on the standard error stream, shown on the terminal's own screen
// once the program has given it back, and a failing exit code.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "tmux_session.h"

namespace {

using testing_support::lineOf;
using testing_support::rowWith;
using testing_support::TmuxSession;

// Each variant is a program of its own, told apart only by the end of its file name:
// variant("class") gives the path ending in reliability_terminal_class.
std::string variant(const char *name) { return std::string(RELIABILITY_VARIANTS) + "/reliability_terminal_" + name; }

struct Refusal {
    const char *name;
    std::string command;
    std::string lineStarts;  // the line the program writes, or how it starts
    // When this is empty, lineStarts is the whole line and must match exactly; otherwise this text
    // must also occur somewhere in the line.
    std::string lineHas;
};

TEST(TerminalRefusal, EachRefusalIsOneLineWrittenAfterTheTerminalIsGivenBack) {
    const std::string main = "tarvelin: cannot start: its main window could not be made from its resources.";
    // A copy of the program with no Qt module beside it.
    char folder[] = "/tmp/tarvelin-refusal-XXXXXX";
    // mkdtemp writes the name it chose over the X's, so the array must be writable, and it holds a
    // usable path only after this call.
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::filesystem::path copy = std::filesystem::path(folder) / "bin" / "tarvelin";
    std::filesystem::create_directories(copy.parent_path());
    std::filesystem::copy_file(TARVELIN_PROGRAM, copy);
    // Takes the folder away however the test ends, since a failed ASSERT returns early. The
    // error_code overload keeps the destructor from throwing.
    struct Remove {
        std::filesystem::path folder;
        ~Remove() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } remove{folder};
    // In the row with escapes the shell's printf makes real escape and bell bytes for TERM, while
    // the expected text holds them spelled out as \e and \x07.
    const std::vector<Refusal> rows{
        // The window is made in the terminal, then destroyed when a control cannot be.
        {"a control the platform lacks", variant("class"), main, ""},
        {"no main window template", variant("rename"), main, ""},
        {"a terminal type not known, with escapes in it",
         "env TERM=\"$(printf 'xterm\\033[31m\\a')\" " + std::string(TARVELIN_PROGRAM),
         "tarvelin: cannot start: nowhere to show its window (Qt: ",
         "; terminal: the terminal type \"xterm\\e[31m\\x07\" is not known here)."},
        {"a terminal that cannot place text", "env TERM=dumb " + std::string(TARVELIN_PROGRAM),
         "tarvelin: cannot start: nowhere to show its window (Qt: ",
         "; terminal: TERM names no terminal that can place text)."},
        {"a display announced, no Qt module and no terminal on its input",
         "env DISPLAY=:9999 " + copy.string() + " </dev/null",
         "tarvelin: cannot start: nowhere to show its window (Qt: its module cannot be loaded (" +
             (copy.parent_path() / TARVELIN_QT_MODULE).string() +
             ": cannot open shared object file: No such file or directory); terminal: the standard input and "
             "output are not a terminal).",
         ""},
        {"resources cut short", variant("truncate"),
         "tarvelin: cannot start: its resources are damaged (resource header at offset 32: the header runs past the "
         "end of the file).",
         ""},
        {"resources empty", variant("empty"),
         "tarvelin: cannot start: its resources are damaged (not a compiled 32-bit resource file).", ""},
    };
    const std::regex ended("exit=([0-9]+)");
    // The typed command is on the screen too, but there "exit=" follows a quote and is followed by
    // $?, so only the echoed result, at the start of a line and with digits, ends the wait.
    const std::regex shellsEnd("(^|\n)exit=[0-9]+\n");
    for (const Refusal &row : rows) {
        SCOPED_TRACE(row.name);
        // Wide enough that neither the command nor the line wraps.
        TmuxSession session(300, 20);
        // A fresh session for each row keeps the command and output of earlier rows off the screen
        // that rowWith searches.
        ASSERT_TRUE(session.started()) << "no shell prompt in tmux";
        session.literal(row.command + "; echo \"exit=$?\"");
        session.keys({"Enter"});
        std::smatch code;
        ASSERT_TRUE(session.waitFor([&](const std::string &s) { return std::regex_search(s, shellsEnd); }))
            << session.screen();
        const std::string screen = session.screen();
        // With the command on row 0, the program's line must be on row 1 and exit=1 on row 2. A
        // silent program would move the exit line up to row 1, and a second line would push it
        // down to row 3; either way the match below fails.
        const int typed = rowWith(screen, "echo \"exit=$?\"");
        // The match results point into this string, so it must be a named one that lives as long
        // as code is read.
        const std::string exitLine = lineOf(screen, typed + 2);
        ASSERT_TRUE(std::regex_match(exitLine, code, ended)) << "exactly one line between the command and its end:\n"
                                                            << screen;
        EXPECT_NE(code[1], "0");
        const std::string said = lineOf(screen, typed + 1);
        EXPECT_EQ(said.rfind(row.lineStarts, 0), 0u) << said;
        if (row.lineHas.empty()) {
            EXPECT_EQ(said, row.lineStarts);
        } else {
            EXPECT_NE(said.find(row.lineHas), std::string::npos) << said;
        }
        // The right line alone does not prove that the terminal was given back, so its modes and
        // line input are checked as well.
        EXPECT_EQ(session.modes(), TmuxSession::shellModes);
        EXPECT_TRUE(session.cooked());
        EXPECT_EQ(session.colouredScreen().find("\x1b[31m"), std::string::npos) << "an escape reached the terminal";
    }
}

// A /proc that lists nothing (an empty file system mounted over it, in a
// mount namespace of the run's own) starts the program, whose first record
// is then empty: the terminal's last row says why, not only empty lists.
TEST(TerminalNotice, AProcThatListsNothingIsSaidOnTheLastRow) {
    if (std::system("unshare -m true 2>/dev/null") != 0) GTEST_SKIP() << "no mount namespace of its own can be had";
    TmuxSession session(100, 34);
    ASSERT_TRUE(session.started()) << "no shell prompt in tmux";
    session.literal("unshare -m sh -c 'mount -t tmpfs none /proc && exec env -u DISPLAY -u WAYLAND_DISPLAY " +
                    std::string(TARVELIN_PROGRAM) + "'");
    session.keys({"Enter"});
    const std::string said = "could not be read: /proc lists no processes.";
    ASSERT_TRUE(session.waitForText(said)) << session.screen();
    const std::string screen = session.screen();
    const int row = rowWith(screen, said);
    EXPECT_EQ(row, 33) << screen;
    EXPECT_EQ(lineOf(screen, row).rfind("The module list of ", 0), 0u) << lineOf(screen, row);
    session.keys({"C-q"});
}

}  // namespace
