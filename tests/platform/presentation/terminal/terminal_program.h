// The real program in a terminal: started in a detached tmux session,
// driven with keys and mouse reports as a user's terminal would send them,
// and judged by what the screen shows.
#pragma once

#include <sys/types.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tmux_session.h"

namespace terminal_test {

using testing_support::lineOf;
using testing_support::rowWith;
using testing_support::TmuxSession;

// The cell column of byte `at` of a screen line: every character here takes one cell.
int columnOf(const std::string &line, std::size_t at);
// What the terminal sends for a press and release of the left button at a cell.
std::string clickReport(int col, int row);
// The character in cell `col` of a screen line.
std::string cellAt(const std::string &line, int col);

// The colours and boldness a cell is drawn in, from a line of a capture
// with its escape sequences (TmuxSession::colouredScreen): colours 0-7, or
// -1 for the terminal's own.
struct CellColours {
    int foreground = -1, background = -1;
    bool bold = false;
    bool operator==(const CellColours &) const = default;
};
CellColours coloursAt(const std::string &colouredLine, int col);
std::ostream &operator<<(std::ostream &out, const CellColours &colours);

// Whether any row of the list shows text: a module's name may start with
// blanks, and the first item is any process's module.
bool beforeListFilled(const std::string &screen);
bool afterListFilled(const std::string &screen);
// The text of the before list's rows, a line each: where it is scrolled to.
std::string beforeListRows(const std::string &screen);
// The text of the differences list's rows, a line each.
std::string differencesRows(const std::string &screen);
// The text of the differences list on the screen's row `row`.
std::string differencesRow(const std::string &screen, int row);
// The screen row of the before list's first row, and the column of its
// first cell; the after list's.  -1 while the list's label does not show.
int beforeListFirstRow(const std::string &screen);
int afterListFirstRow(const std::string &screen);
int beforeListColumn();
int afterListColumn();
// The Info menu is open: its one item shows under the menu bar.
bool infoMenuOpen(const std::string &screen);

struct Start {
    int cols = 80, rows = 30;
    // Put before the program in its command, such as "env LC_ALL=C ".
    std::string prefix;
    // The program's binary, if not the one the build made.
    std::string program;
    // Typed at a shell's prompt, as a job the shell can stop and continue;
    // otherwise the session's own command, where nothing can stop it.
    bool fromShell = true;
    // For the session's environment.
    std::vector<std::string> environment;
    // The size the terminal reports when the program starts, if not the pane's.
    std::optional<std::pair<int, int>> reportedSize;
    // Wait for the window to show in the pane.
    bool windowShows = true;
    // A limit on the program's address space in KiB, as `ulimit -v` sets
    // it (RLIMIT_AS) in the shell that then runs the program.
    std::optional<long> addressSpaceKb;
};

inline Start ofSize(int cols, int rows) {
    Start how;
    how.cols = cols;
    how.rows = rows;
    return how;
}

class TerminalProgram : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program and waits for its window (see Start).
    void start(const Start &how = {});
    pid_t programPid() const;
    // Sends the program a signal; never to a pid it does not have (kill(-1) reaches every process).
    void signalProgram(int signal);
    // Whether its process has ended: gone, or a zombie its shell has yet to reap.
    bool programEnded() const;
    // The most resident memory its process has held so far (VmHWM), or 0.
    long programPeakKb() const;
    // A copy of the probe library under `name`, for a child to load.  Made
    // before the program starts, it is a file of its own to the program,
    // which knows a file by its device and inode: one made after the first
    // record may take the inode of a file that record held, removed since,
    // and with it that file's name.
    std::string library(const std::string &name) const;
    // The size the pane's terminal reports, as a terminal that was resized
    // would set it (the program gets SIGWINCH); tmux's own idea stays.
    void setTerminalSize(int cols, int rows);
    // Bytes typed but not yet read by the program, or left unread when it
    // ended.  A terminal in line mode counts only whole lines as waiting,
    // so line mode is left for the moment of the count and then put back.
    int bytesWaiting() const;

    // The end of the program: the exit code its shell saw, the terminal's
    // modes as the shell had them, and lines read again, not raw keys.
    void expectEnded(int exitCode);
    // The exit code once the shell has written it; forgets it, for a shell
    // that sees the program stop and end.
    void forgetExitCode();
    // The exit code once the shell has written it; -1 if it never did.
    int awaitExitCode();

    // The screen once the program has answered `keys` and drawn what they
    // did.  A drawing reaches the terminal in many writes, and a capture may
    // fall between them: the Info menu is opened after the keys and closed
    // again, and the menu going away shows the drawing before it whole,
    // all but the menu's own place under the bar, which may still be on its
    // way back.  None, with a failure, when the menu never came or went.
    std::optional<std::string> answered(std::vector<std::string> keys);

    // Presses `key`, which changes nothing more when pressed again, until
    // the screen shows `shown`; false when it never did.  Keys that come
    // while the program has given the terminal back (a stop, or the moment
    // after one) are encoded for the shell's modes, or read by the shell,
    // and do something else or nothing.
    bool pressUntil(const std::string &key, const std::function<bool(const std::string &)> &shown);

    // What a search of the differences list found: the screen that shows
    // what it looked for, if one did, and the rows of every page it saw.
    struct Found {
        std::optional<std::string> screen;
        std::string pages;
    };
    // Pages through the differences list, which has the focus, until a
    // screen shows what `wanted` looks for, or every line has been shown:
    // the list holds the lines of every process on the machine in name
    // order, and any number of them may come before or after the test's own.
    Found findDifference(const std::function<bool(const std::string &)> &wanted);

    std::filesystem::path dir_;
    std::unique_ptr<TmuxSession> session_;
};

}  // namespace terminal_test
