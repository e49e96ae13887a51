// The real program in a terminal: started in a detached tmux session, driven
// with keys and mouse reports as a user's terminal would send them, and
// judged by what the screen shows.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;
using terminal_test::lineOf;
using terminal_test::rowWith;
using terminal_test::TmuxSession;

const std::string program = TARVELIN_PROGRAM;
const std::string probeChild = TERMINAL_PROBE_CHILD;
const std::string probePlugin = TERMINAL_PROBE_PLUGIN;

// The cell column of byte `at` of a screen line: every character here takes one cell.
int columnOf(const std::string &line, std::size_t at) {
    int col = 0;
    for (std::size_t i = 0; i < at && i < line.size(); ++i)
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++col;
    return col;
}

// What the terminal sends for a press and release of the left button at a cell.
std::string clickReport(int col, int row) {
    const auto report = [&](int button) {
        return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(33 + col) +
               static_cast<char>(33 + row);
    };
    return report(0) + report(3);
}

// The character in cell `col` of a screen line.
std::string cellAt(const std::string &line, int col) {
    int at = -1;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++at;
        if (at != col) continue;
        std::size_t end = i + 1;
        while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) ++end;
        return line.substr(i, end - i);
    }
    return {};
}

// The lists' first text columns on the screen: the window's frame, then the list's.
constexpr int beforeListColumn = 4;
constexpr int afterListColumn = 34;

// Whether the list under the label `label` shows an item in its first row.
bool listShowsItem(const std::string &screen, const std::string &label, int col) {
    const int row = rowWith(screen, label);
    if (row < 0) return false;
    const std::string cell = cellAt(lineOf(screen, row + 2), col);
    return !cell.empty() && cell != " ";
}

bool beforeListFilled(const std::string &screen) {
    return listShowsItem(screen, "modules (before starting prg)", beforeListColumn);
}

bool afterListFilled(const std::string &screen) {
    return listShowsItem(screen, "modules (after starting prg)", afterListColumn);
}

class TerminalProgram : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tarvelin-terminal-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }

    void TearDown() override {
        session_.reset();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // Starts the program at the shell's prompt and waits for its window.
    void start(int cols = 80, int rows = 30) {
        session_ = std::make_unique<TmuxSession>(cols, rows);
        ASSERT_TRUE(session_->started()) << "no shell prompt in tmux";
        session_->literal("sh -c 'echo $$ > " + (dir_ / "pid").string() + "; exec " + program +
                          "'; echo \"exit=$?\"");
        session_->keys({"Enter"});
        ASSERT_TRUE(session_->waitForText("loaded modules")) << session_->screen();
    }

    pid_t programPid() const {
        std::ifstream in(dir_ / "pid");
        pid_t pid = -1;
        in >> pid;
        return pid;
    }

    // A copy of the probe library under `name`, for a child to load.
    // A module name no other process on the machine holds (another run of
    // these tests, say): `stem` and this process's id, within nine bytes.
    static std::string ownName(const std::string &stem) {
        return stem + std::to_string(::getpid() % 100000 + 100000).substr(1);
    }

    std::string library(const std::string &name) const {
        const fs::path path = dir_ / name;
        fs::copy_file(probePlugin, path, fs::copy_options::overwrite_existing);
        return path.string();
    }

    // The ends of the program: the shell's line with its exit code, the
    // terminal off the alternate screen with its cursor back.
    void expectEnded(const std::string &exitLine) {
        // The shell's own line, not the command typed (which holds "exit=$?").
        const std::regex ended("(^|\n)exit=[0-9]+");
        ASSERT_TRUE(session_->waitFor([&](const std::string &s) { return std::regex_search(s, ended); }))
            << session_->screen();
        EXPECT_TRUE(std::regex_search(session_->screen(), std::regex("(^|\n)" + exitLine + "\n")))
            << session_->screen();
        EXPECT_EQ(session_->format("#{alternate_on}"), "0");
        EXPECT_EQ(session_->format("#{cursor_flag}"), "1");
    }

    // Focuses the differences list from "&List differences" and selects its last line.
    void showLastDifference() { session_->keys({"Tab", "Tab", "End"}); }

    fs::path dir_;
    std::unique_ptr<TmuxSession> session_;
};

TEST_F(TerminalProgram, ShowsTheMainWindowAndCtrlQEndsItWithTheTerminalRestored) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(session_->waitFor(beforeListFilled)) << session_->screen();
    const std::string screen = session_->screen();
    for (const char *text : {"Tarvelin", " Info ", "loaded modules", "modules (before starting prg)",
                             "modules (after starting prg)", "Reset all", "List differences", "differences",
                             "name", "count", "handle", "type", "path / file name", "[x] by name", "[ ] by count"}) {
        SCOPED_TRACE(text);
        EXPECT_NE(screen.find(text), std::string::npos) << screen;
    }
    EXPECT_FALSE(afterListFilled(screen)) << "the after list is empty until a listing";
    session_->keys({"C-q"});
    expectEnded("exit=0");
}

TEST_F(TerminalProgram, ListsTheLibraryAChildLoadedAndRebuildsTheListForEachOption) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(session_->waitFor(beforeListFilled));
    const std::string name = ownName("zzt");
    const std::string path = library(name + ".so");
    ProbeChild child(probeChild, path);
    ASSERT_TRUE(child.loaded());

    session_->keys({"M-l"});
    showLastDifference();
    ASSERT_TRUE(session_->waitForText(name + " ")) << session_->screen();
    // The path starts in the fifth column of the line: scroll across until the file name shows.
    std::vector<std::string> rights(path.size(), "Right");
    session_->keys(rights);
    ASSERT_TRUE(session_->waitForText(name + ".so")) << session_->screen();

    // Both options: the list is built again and still holds the new module.
    session_->keys({"M-c"});
    ASSERT_TRUE(session_->waitForText("[x] by count")) << session_->screen();
    session_->keys({"BTab", "End"});
    ASSERT_TRUE(session_->waitForText(name + ".so")) << session_->screen();

    // By count alone: a module that is new has no count that changed.
    session_->keys({"M-n"});
    ASSERT_TRUE(session_->waitForText("[ ] by name")) << session_->screen();
    session_->keys({"BTab", "BTab", "End", "F10"});
    ASSERT_TRUE(session_->waitForText("About...")) << session_->screen();
    EXPECT_EQ(session_->screen().find(name), std::string::npos) << session_->screen();
    session_->keys({"Escape", "C-q"});
    expectEnded("exit=0");
}

// Each field of a difference line starts under its heading, and the row
// under the list reads as a label and two check boxes, none running into
// the next.
TEST_F(TerminalProgram, ColumnsStartUnderTheirHeadingsAndTheBottomRowKeepsItsControlsApart) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(session_->waitFor(beforeListFilled));
    const std::string name = ownName("zzc");
    ProbeChild child(probeChild, library(name + ".so"));
    ASSERT_TRUE(child.loaded());
    session_->keys({"M-l"});
    showLastDifference();
    ASSERT_TRUE(session_->waitForText(name + " ")) << session_->screen();
    const std::string screen = session_->screen();
    EXPECT_NE(screen.find("List differences  [x] by name  [ ] by count"), std::string::npos) << screen;

    const std::string headings = lineOf(screen, rowWith(screen, "path / file name"));
    std::vector<int> headingColumns;
    for (const char *heading : {"name", "count", "handle", "type", "path / file name"})
        headingColumns.push_back(columnOf(headings, headings.find(heading)));
    // The line's fields: the runs of text between blanks, from the name on.
    const std::string line = lineOf(screen, rowWith(screen, name + " "));
    std::vector<int> fieldColumns;
    for (std::size_t at = line.find(name); at < line.size() && fieldColumns.size() < headingColumns.size();) {
        fieldColumns.push_back(columnOf(line, at));
        at = line.find(' ', at);
        at = at == std::string::npos ? at : line.find_first_not_of(' ', at);
    }
    ASSERT_EQ(fieldColumns.size(), headingColumns.size()) << line;
    for (std::size_t i = 0; i < fieldColumns.size(); ++i)
        EXPECT_NEAR(fieldColumns[i], headingColumns[i], 1) << "field " << i << "\n" << headings << "\n" << line;
    session_->keys({"C-q"});
    expectEnded("exit=0");
}

TEST_F(TerminalProgram, AboutBoxOpensFromTheMenuStaysOnEscapeAndClosesWithOk) {
    ASSERT_NO_FATAL_FAILURE(start());
    session_->keys({"F10"});
    ASSERT_TRUE(session_->waitForText("About...")) << session_->screen();
    session_->keys({"Enter"});
    ASSERT_TRUE(session_->waitForText("Tarvelin ... V 1.10")) << session_->screen();
    const std::string about = session_->screen();
    EXPECT_TRUE(std::regex_search(about, std::regex("[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}"))) << about;
    EXPECT_TRUE(std::regex_search(about, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}"))) << about;

    // Escape is ignored; had it closed the box, the Enter after it would
    // press "&List differences" and fill the after list.
    session_->keys({"Escape", "Enter"});
    ASSERT_TRUE(session_->waitFor([](const std::string &s) { return s.find("V 1.10") == std::string::npos; }))
        << session_->screen();
    session_->keys({"M-c"});
    ASSERT_TRUE(session_->waitForText("[x] by count"));
    EXPECT_FALSE(afterListFilled(session_->screen())) << session_->screen();

    // Alt with the menu's letter, then a click on "OK".
    session_->keys({"M-i", "Enter"});
    ASSERT_TRUE(session_->waitForText("Tarvelin ... V 1.10")) << session_->screen();
    const std::string screen = session_->screen();
    const int okRow = rowWith(screen, " OK ");
    ASSERT_GE(okRow, 0) << screen;
    const std::string okLine = lineOf(screen, okRow);
    session_->bytes(clickReport(columnOf(okLine, okLine.find(" OK ") + 1), okRow));
    ASSERT_TRUE(session_->waitFor([](const std::string &s) { return s.find("V 1.10") == std::string::npos; }))
        << session_->screen();
    session_->keys({"C-q"});
    expectEnded("exit=0");
}

TEST_F(TerminalProgram, MouseClicksToggleCheckBoxesAndPressButtons) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string screen = session_->screen();
    const int row = rowWith(screen, "[ ] by count");
    ASSERT_GE(row, 0) << screen;
    const std::string line = lineOf(screen, row);
    session_->bytes(clickReport(columnOf(line, line.find("by count")), row));
    ASSERT_TRUE(session_->waitForText("[x] by count")) << session_->screen();

    const int buttonRow = rowWith(screen, "List differences ");
    const std::string buttonLine = lineOf(screen, buttonRow);
    session_->bytes(clickReport(columnOf(buttonLine, buttonLine.rfind("List differences") + 2), buttonRow));
    ASSERT_TRUE(session_->waitFor(afterListFilled)) << session_->screen();
    session_->keys({"C-q"});
    expectEnded("exit=0");
}

TEST_F(TerminalProgram, EscapeSequencesInAFileNameAreShownEscaped) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(session_->waitFor(beforeListFilled));
    ProbeChild child(probeChild, library("zz\x1b[31mred.so"));
    ASSERT_TRUE(child.loaded());
    session_->keys({"M-l"});
    showLastDifference();
    ASSERT_TRUE(session_->waitForText("zz\\x1b[31mre")) << session_->screen();
    const std::string coloured = session_->colouredScreen();
    EXPECT_FALSE(std::regex_search(coloured, std::regex("\x1b\\[([0-9;]*;)?(31|91)m"))) << coloured;
    session_->keys({"C-q"});
    expectEnded("exit=0");
}

TEST_F(TerminalProgram, ATerminalTooSmallSaysHowLargeItMustBeAndResizingRedraws) {
    ASSERT_NO_FATAL_FAILURE(start(50, 20));
    ASSERT_TRUE(session_->waitForText("Make the terminal at least 65x29")) << session_->screen();
    session_->resize(80, 30);
    ASSERT_TRUE(session_->waitFor([](const std::string &s) {
        return s.find("[x] by name") != std::string::npos && s.find("Make the terminal") == std::string::npos;
    })) << session_->screen();
    session_->keys({"C-q"});
    expectEnded("exit=0");
}

TEST_F(TerminalProgram, EndsCleanlyWhenTheTerminalHangsUpOrItIsAskedToStop) {
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        ASSERT_NO_FATAL_FAILURE(start());
        const pid_t pid = programPid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, signal), 0);
        // The input ended without the user choosing to: the platform's code 1.
        expectEnded("exit=1");
    }
}

}  // namespace
