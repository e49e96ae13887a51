// The real program in a terminal, used as a user would: the lists, both
// options, the About box by keys and by the mouse, hostile file names, a
// small terminal, and the ways it ends.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "terminal_program.h"

namespace {

using namespace terminal_test;

using testing_support::ProbeChild;

// A module name no other process on the machine holds (another run of these
// tests, say): `stem`, of four bytes at most, and this process's id, whole,
// in five digits of base 36 (ids stay below 2^22), within the nine bytes a
// name keeps.  Names compare without regard to case: the digits are lower case.
std::string ownName(const std::string &stem) {
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string id(5, '0');
    auto rest = static_cast<unsigned long>(::getpid());
    for (auto at = id.rbegin(); at != id.rend(); ++at, rest /= 36) *at = digits[rest % 36];
    return stem + id;
}

// Whether the screen shows `text`.
std::function<bool(const std::string &)> showing(const std::string &text) {
    return [text](const std::string &screen) { return screen.find(text) != std::string::npos; };
}

TEST_F(TerminalProgram, ShowsTheMainWindowAndCtrlQEndsItWithTheTerminalRestored) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::vector<std::string> texts{"Tarvelin", " Info ", "loaded modules", "modules (before starting prg)",
                                         "modules (after starting prg)", "Reset all", "List differences",
                                         "differences", "name", "count", "handle", "type", "path / file name",
                                         "[x] by name", "[ ] by count"};
    // The whole window, which reaches the pane in many writes.
    std::string screen;
    ASSERT_TRUE(session_->waitFor([&](const std::string &s) {
        screen = s;
        return beforeListFilled(s) && std::all_of(texts.begin(), texts.end(), [&](const std::string &text) {
                   return s.find(text) != std::string::npos;
               });
    })) << screen;
    EXPECT_FALSE(afterListFilled(screen)) << "the after list is empty until a listing";
    session_->keys({"C-q"});
    expectEnded(0);
}

TEST_F(TerminalProgram, ListsTheLibraryAChildLoadedAndRebuildsTheListForEachOption) {
    const std::string name = ownName("zzt");
    const std::string path = library(name + ".so");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(session_->waitFor(beforeListFilled));
    ProbeChild child({path});
    ASSERT_TRUE(child.loaded());

    session_->keys({"M-l", "Tab", "Tab"});
    const Found line = findDifference(showing(name + " "));
    ASSERT_TRUE(line.screen) << "no line of " << name << " in\n" << line.pages;
    // The path starts in the fifth column of the line: scroll across until the file name shows.
    std::vector<std::string> rights(path.size(), "Right");
    session_->keys(rights);
    ASSERT_TRUE(session_->waitForText(name + ".so")) << session_->screen();

    // Both options: the list is built again and still holds the new module.
    session_->keys({"M-c"});
    ASSERT_TRUE(session_->waitForText("[x] by count")) << session_->screen();
    session_->keys({"BTab"});
    const Found byBoth = findDifference(showing(name + ".so"));
    ASSERT_TRUE(byBoth.screen) << "no line of " << name << " by name and count in\n" << byBoth.pages;

    // By count alone: a module that is new has no count that changed.
    session_->keys({"M-n"});
    ASSERT_TRUE(session_->waitForText("[ ] by name")) << session_->screen();
    session_->keys({"BTab", "BTab"});
    const Found byCount = findDifference(showing(name));
    EXPECT_FALSE(byCount.screen) << *byCount.screen;
    session_->keys({"C-q"});
    expectEnded(0);
}

// Each field of a difference line starts under its heading, and the row
// under the list reads as a label and two check boxes, none running into
// the next.
TEST_F(TerminalProgram, ColumnsStartUnderTheirHeadingsAndTheBottomRowKeepsItsControlsApart) {
    const std::string name = ownName("zzc");
    const std::string path = library(name + ".so");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(session_->waitFor(beforeListFilled));
    ProbeChild child({path});
    ASSERT_TRUE(child.loaded());
    session_->keys({"M-l", "Tab", "Tab"});
    const Found found = findDifference(showing(name + " "));
    ASSERT_TRUE(found.screen) << "no line of " << name << " in\n" << found.pages;
    const std::string &screen = *found.screen;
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
    expectEnded(0);
}

// A tab in a file's name, or a name whose escapes make it as wide as its
// column or wider, moves no field: the tab shows as "\t", a name too wide
// is cut with a mark, and a blank stays before the count.  The names start
// with this process's id where they are cut, so that each line is this run's.
TEST_F(TerminalProgram, ATabOrEscapesInANameMoveNoFieldFromUnderItsHeading) {
    const std::string id = ownName("");
    struct Named {
        const char *what;
        std::string name;   // of the module, the file's name up to ".so"
        std::string shown;  // as the line begins
    };
    const std::vector<Named> files = {
        {"a tab", "t\t" + id, "t\\t" + id + " "},
        {"as wide as the column", id + "\x01" "ab", id + "\\x01\u2026 "},
        {"wider than the column", id + "\x02\x03", id + "\\x02\u2026 "},
    };
    std::vector<std::string> paths;
    for (const Named &file : files) paths.push_back(library(file.name + ".so"));
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(session_->waitFor(beforeListFilled));
    ProbeChild child(paths);
    ASSERT_TRUE(child.loaded());
    session_->keys({"M-l", "Tab", "Tab"});
    for (const Named &file : files) {
        SCOPED_TRACE(file.what);
        const Found found = findDifference([&](const std::string &s) {
            return s.find("\u2502" + file.shown) != std::string::npos;
        });
        ASSERT_TRUE(found.screen) << "no line begins " << file.shown << " in\n" << found.pages;
        const std::string &screen = *found.screen;
        const std::string headings = lineOf(screen, rowWith(screen, "path / file name"));
        const std::string line = lineOf(screen, rowWith(screen, "\u2502" + file.shown));
        std::vector<int> fieldColumns;
        for (std::size_t at = line.find(file.shown); at < line.size() && fieldColumns.size() < 5;) {
            fieldColumns.push_back(columnOf(line, at));
            at = line.find(' ', at);
            at = at == std::string::npos ? at : line.find_first_not_of(' ', at);
        }
        ASSERT_EQ(fieldColumns.size(), 5u) << line;
        int i = 0;
        for (const char *heading : {"name", "count", "handle", "type", "path / file name"}) {
            EXPECT_NEAR(fieldColumns[i], columnOf(headings, headings.find(heading)), 1)
                << heading << "\n" << headings << "\n" << line;
            ++i;
        }
    }
    session_->keys({"C-q"});
    expectEnded(0);
}

TEST_F(TerminalProgram, AboutBoxOpensFromTheMenuStaysOnEscapeAndClosesWithOk) {
    ASSERT_NO_FATAL_FAILURE(start());
    session_->keys({"F10"});
    ASSERT_TRUE(session_->waitForText("About...")) << session_->screen();
    session_->keys({"Enter"});
    // The box shows its caption, the date and the time of the build, and its button.
    const auto aboutBoxShown = [](const std::string &s) {
        return s.find("Tarvelin ... V 1.10") != std::string::npos && s.find(" OK ") != std::string::npos &&
               std::regex_search(s, std::regex("[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}")) &&
               std::regex_search(s, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}"));
    };
    ASSERT_TRUE(session_->waitFor(aboutBoxShown)) << session_->screen();

    // Escape is ignored; had it closed the box, the Enter after it would
    // press "&List differences" and fill the after list.
    session_->keys({"Escape", "Enter"});
    ASSERT_TRUE(session_->waitFor([](const std::string &s) { return s.find("V 1.10") == std::string::npos; }))
        << session_->screen();
    const std::optional<std::string> toggled = answered({"M-c"});
    ASSERT_TRUE(toggled);
    EXPECT_NE(toggled->find("[x] by count"), std::string::npos) << *toggled;
    EXPECT_FALSE(afterListFilled(*toggled)) << *toggled;

    // Alt with the menu's letter, then a click on "OK".
    session_->keys({"M-i", "Enter"});
    std::string screen;
    ASSERT_TRUE(session_->waitFor([&](const std::string &s) {
        screen = s;
        return aboutBoxShown(s);
    })) << screen;
    const int okRow = rowWith(screen, " OK ");
    ASSERT_GE(okRow, 0) << screen;
    const std::string okLine = lineOf(screen, okRow);
    session_->bytes(clickReport(columnOf(okLine, okLine.find(" OK ") + 1), okRow));
    ASSERT_TRUE(session_->waitFor([](const std::string &s) { return s.find("V 1.10") == std::string::npos; }))
        << session_->screen();
    session_->keys({"C-q"});
    expectEnded(0);
}

// A list's selection shows on a colour of its own while the list has the
// focus, on another once another control has it, and on the first again
// when the list has the focus back; both unlike a row not selected.
TEST_F(TerminalProgram, TheSelectionShowsWhetherItsListHasTheFocus) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(session_->waitFor(beforeListFilled)) << session_->screen();
    const std::string screen = session_->screen();
    const int row = beforeListFirstRow(screen), afterRow = afterListFirstRow(screen);
    ASSERT_GE(row, 0) << screen;
    ASSERT_GE(afterRow, 0) << screen;
    std::string coloured;
    const auto colours = [&](int onRow) {
        coloured = session_->colouredScreen();
        return coloursAt(lineOf(coloured, onRow), beforeListColumn());
    };
    const CellColours plain = colours(row + 1);  // a row not selected, the same before and after

    session_->bytes(clickReport(beforeListColumn(), row));
    CellColours focused;
    ASSERT_TRUE(session_->waitFor([&](const std::string &) { return (focused = colours(row)) != plain; }))
        << "the first row was never drawn selected: " << focused << "\n" << coloured;
    ASSERT_EQ(colours(row + 1), plain) << coloured;

    session_->bytes(clickReport(afterListColumn(), afterRow));
    CellColours unfocused;
    ASSERT_TRUE(session_->waitFor([&](const std::string &) {
        unfocused = colours(row);
        return unfocused.background != focused.background && unfocused != plain;
    })) << "the selection stayed on the focus's colour, or went, once the focus left: " << unfocused << " after "
         << focused << ", a row not selected " << plain << "\n"
         << coloured;

    session_->bytes(clickReport(beforeListColumn(), row));
    ASSERT_TRUE(session_->waitFor([&](const std::string &) { return colours(row) == focused; }))
        << "the focus's colours " << focused << " did not come back with the focus\n" << coloured;
    session_->keys({"C-q"});
    expectEnded(0);
}

TEST_F(TerminalProgram, MouseClicksToggleCheckBoxesAndPressButtons) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::optional<std::string> answer = answered({});
    ASSERT_TRUE(answer);
    const std::string &screen = *answer;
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
    expectEnded(0);
}

TEST_F(TerminalProgram, EscapeSequencesInAFileNameAreShownEscaped) {
    // The escape first, so that it stays in the module's name ("\e[31mred")
    // and in an alias ("\e[31mr~1") where another run's copy holds that
    // name; the line is this run's by its folder.
    const std::string path = library("\x1b[31mred.so");
    const std::string ownPath = dir_.filename().string() + "/\\e[31mred.so";
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(session_->waitFor(beforeListFilled));
    ProbeChild child({path});
    ASSERT_TRUE(child.loaded());
    // Across until the path shows from its start.
    std::vector<std::string> keys{"M-l", "Tab", "Tab"};
    keys.insert(keys.end(), path.size(), "Right");
    session_->keys(keys);
    const Found found = findDifference(showing(ownPath));
    ASSERT_TRUE(found.screen) << "no line of " << ownPath << " in\n" << found.pages;
    const std::regex red("\x1b\\[([0-9;]*;)?(31|91)m");
    const std::string coloured = session_->colouredScreen();
    EXPECT_FALSE(std::regex_search(coloured, red)) << coloured;

    // Back across: the line's name starts with the escape, shown so too.
    const int row = rowWith(*found.screen, ownPath);
    session_->keys(std::vector<std::string>(path.size(), "Left"));
    ASSERT_TRUE(session_->waitFor([&](const std::string &s) {
        return differencesRow(s, row).rfind("\\e[31m", 0) == 0;
    })) << session_->screen();
    const std::string named = session_->colouredScreen();
    EXPECT_FALSE(std::regex_search(named, red)) << named;
    session_->keys({"C-q"});
    expectEnded(0);
}

// A file name of bytes that are no UTF-8 draws four cells for each, so its
// line runs past the extent the program measured for it; scrolling across
// still reaches the line's end.
TEST_F(TerminalProgram, AnEscapedFileNameScrollsIntoViewToItsEnd) {
    const std::string name = ownName("zze");
    const std::string path = library(name + std::string(80, '\xfe') + "tail.so");
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(session_->waitFor(beforeListFilled));
    ProbeChild child({path});
    ASSERT_TRUE(child.loaded());
    session_->keys({"M-l", "Tab", "Tab"});
    const Found found = findDifference(showing(name));
    ASSERT_TRUE(found.screen) << "no line of " << name << " in\n" << found.pages;
    // Its own line's end, not another run's.
    const int row = rowWith(*found.screen, name);
    session_->keys(std::vector<std::string>(400, "Right"));
    ASSERT_TRUE(session_->waitFor([&](const std::string &s) {
        return lineOf(s, row).find("\\xfetail.so") != std::string::npos;
    })) << session_->screen();
    session_->keys({"C-q"});
    expectEnded(0);
}

TEST_F(TerminalProgram, ATerminalTooSmallSaysHowLargeItMustBeAndResizingRedraws) {
    ASSERT_NO_FATAL_FAILURE(start(ofSize(50, 20)));
    ASSERT_TRUE(session_->waitForText("Make the terminal at least 65x29")) << session_->screen();
    session_->resize(80, 30);
    ASSERT_TRUE(session_->waitFor([](const std::string &s) {
        return s.find("[x] by name") != std::string::npos && s.find("Make the terminal") == std::string::npos;
    })) << session_->screen();
    session_->keys({"C-q"});
    expectEnded(0);
}

TEST_F(TerminalProgram, EndsCleanlyWhenTheTerminalHangsUpOrItIsAskedToStop) {
    for (int signal : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(signal);
        ASSERT_NO_FATAL_FAILURE(start());
        const pid_t pid = programPid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(::kill(pid, signal), 0);
        // The input ended without the user choosing to: the platform's code 1.
        expectEnded(1);
    }
}

}  // namespace
