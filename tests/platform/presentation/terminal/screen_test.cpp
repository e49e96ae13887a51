// The program's own windows drawn in cells: the main window's and the About
// box's controls keep clear of each other, a click on any cell reaches what
// the cell shows, hostile item texts stay inert, lists scroll sideways, and
// the notices (the system's, the terminal's size) keep to the last rows.
#include <windows.h>

#include <clocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cells_presentation.h"
#include "controls/builtin_classes.h"
#include "controls/listbox.h"
#include "presentation/terminal/draw.h"
#include "presentation/terminal/layout.h"
#include "program_instance.h"
#include "resource.h"
#include "support/shown_text.h"
#include "user/window_system.h"

namespace {

using namespace platform::terminal;

// The control identifiers of the program's templates.
constexpr int afterList = 104, beforeList = 103, diffList = 105, byName = 109, byCount = 110;
constexpr WORD menuResource = 1000, aboutTemplate = 2;

BOOL CALLBACK IgnoreAll(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

std::string narrow(const std::wstring &text) {
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

class ProgramScreen : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        instance_ = testing_support::loadProgramInstance();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.cbWndExtra = 30;
        wc.hInstance = instance_;
        wc.lpszMenuName = MAKEINTRESOURCE(menuResource);
        wc.lpszClassName = "Tarvelin";
        ASSERT_NE(RegisterClass(&wc), 0);
        main_ = CreateDialog(instance_, "Tarvelin", 0, nullptr);
        ASSERT_NE(main_, 0);
        ShowWindow(main_, SW_SHOWNORMAL);
        // The program's stops: each column under its heading.
        const std::int16_t stops[] = {XPOS_COUNT - XPOS_DIFFS, XPOS_HANDLE - XPOS_DIFFS, XPOS_TYPE - XPOS_DIFFS,
                                      XPOS_PATH - XPOS_DIFFS};
        SendDlgItemMessage(main_, diffList, LB_SETTABSTOPS, 4, reinterpret_cast<LPARAM>(stops));
        SendDlgItemMessage(main_, diffList, LB_SETHORIZONTALEXTENT, (8 + 286) * 8, 0);
        SendDlgItemMessage(main_, byName, BM_SETCHECK, 1, 0);
    }

    void add(int list, const std::string &text) {
        SendDlgItemMessage(main_, list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }

    std::string screenText(const Screen &screen) const {
        std::string text;
        for (int row = 0; row < screen.canvas.rows(); ++row) text += narrow(screen.canvas.rowText(row)) + "\n";
        return text;
    }

    // Handles what was posted (the rows and columns each list is drawn
    // with, as the terminal tells it), as the message loop would.
    void settle() {
        while (system_.hasPosted()) {
            MSG message;
            if (!GetMessage(&message, 0, 0, 0)) break;
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }

    // Cells `list` is scrolled across, and the most it can be, as drawn.
    static int across(HWND list) { return platform::ListBoxView::of(list)->horizontalOffset() / cellWidth; }
    static int mostAcross(HWND list) { return platform::ListBoxView::of(list)->maxHorizontalOffset() / cellWidth; }

    testing_support::CellsPresentation *cells_ = nullptr;
    platform::WindowSystem system_{[this] {
        auto cells = std::make_unique<testing_support::CellsPresentation>();
        cells_ = cells.get();
        return cells;
    }(), platform::builtInClasses()};
    HINSTANCE instance_ = 0;
    HWND main_ = 0;
    ViewState view_;
};

TEST_F(ProgramScreen, NoControlDrawsOverAnotherAndTheWholeWindowFits) {
    for (int i = 0; i < 12; ++i) add(beforeList, "module" + std::to_string(i));
    add(diffList, "libtvterm\t1  \t00012345\tso\t/tmp/a/very/long/path/to/libtvterm.so");
    Screen screen = drawScreen(80, 30, view_);
    EXPECT_EQ(screen.canvas.overdraws(), 0u) << screenText(screen);
    EXPECT_EQ(screen.neededCols, 65);
    EXPECT_EQ(screen.neededRows, 29);
    const std::string text = screenText(screen);
    for (const char *shown : {"Tarvelin", "Info", "loaded modules", "modules (before starting prg)",
                              "modules (after starting prg)", "Reset all", "List differences", "differences",
                              "path / file name", "[x] by name", "[ ] by count", "module0", "libtvterm"}) {
        SCOPED_TRACE(shown);
        EXPECT_NE(text.find(shown), std::string::npos) << text;
    }

    ASSERT_NE(CreateDialog(instance_, MAKEINTRESOURCE(aboutTemplate), main_, IgnoreAll), 0);
    SetDlgItemText(platform::WindowSystem::current().activeWindow(), 502, "Dec 22 2026");
    screen = drawScreen(80, 30, view_);
    EXPECT_EQ(screen.canvas.overdraws(), 0u) << screenText(screen);
    EXPECT_NE(screenText(screen).find("Tarvelin ... V 1.10"), std::string::npos);
    EXPECT_NE(screenText(screen).find("Dec 22 2026"), std::string::npos);
}

// The system font's text is wider than the template's font: a label's text
// that would run into the control after it on its row pushes that control
// right, two blanks clear; controls already apart keep their columns.
TEST_F(ProgramScreen, AOneLineTextNeverRunsIntoTheNextControl) {
    add(afterList, "zz");
    const Screen screen = drawScreen(80, 30, view_);
    const std::string text = screenText(screen);
    EXPECT_NE(text.find("List differences  [x] by name  [ ] by count"), std::string::npos) << text;
    const auto columnOf = [&](const std::string &needle) {
        for (int row = 0; row < screen.canvas.rows(); ++row)
            if (const std::size_t at = narrow(screen.canvas.rowText(row)).find(needle); at != std::string::npos)
                return static_cast<int>(at);
        return -1;
    };
    EXPECT_EQ(columnOf("modules (after starting prg)") + 1, columnOf("zz ")) << "the heading over its list\n" << text;
    EXPECT_EQ(screen.canvas.overdraws(), 0u) << text;
}

// Each list row's click selects the very item drawn on that row, and each
// check box's cells click inside the check box, whatever the half-cell
// offsets of the template.
TEST_F(ProgramScreen, AClickOnACellReachesWhatTheCellShows) {
    for (int i = 0; i < 30; ++i) add(afterList, "item" + std::string(i < 10 ? "0" : "") + std::to_string(i));
    SendDlgItemMessage(main_, afterList, LB_SETTOPINDEX, 7, 0);
    const HWND after = GetDlgItem(main_, afterList);
    settle();
    const Screen screen = drawScreen(80, 30, view_);
    const std::optional<platform::ListBoxView> list = platform::ListBoxView::of(after);
    int rowsChecked = 0;
    for (int row = 0; row < screen.canvas.rows(); ++row)
        for (int col = 0; col < screen.canvas.cols(); ++col) {
            const Hit &hit = screen.canvas.at(col, row).hit;
            if (hit.kind != Hit::Kind::ClientPoint || hit.window != after) continue;
            const int index = list->itemAt(hit.x, hit.y);
            ASSERT_NE(index, LB_ERR) << "row " << row << " clicks " << hit.x << "," << hit.y;
            EXPECT_NE(narrow(screen.canvas.rowText(row)).find(list->text(index)), std::string::npos)
                << "row " << row;
            ++rowsChecked;
        }
    EXPECT_GT(rowsChecked, 0);

    for (int id : {byName, byCount}) {
        SCOPED_TRACE(id);
        const HWND box = GetDlgItem(main_, id);
        const Screen now = drawScreen(80, 30, view_);
        int clicked = 0;
        for (int row = 0; row < now.canvas.rows(); ++row)
            for (int col = 0; col < now.canvas.cols(); ++col) {
                const Hit &hit = now.canvas.at(col, row).hit;
                if (hit.kind != Hit::Kind::ClientPoint || hit.window != box) continue;
                const LRESULT before = SendMessage(box, BM_GETCHECK, 0, 0);
                SendMessage(box, WM_LBUTTONDOWN, 0, MAKELPARAM(hit.x, hit.y));
                SendMessage(box, WM_LBUTTONUP, 0, MAKELPARAM(hit.x, hit.y));
                EXPECT_NE(SendMessage(box, BM_GETCHECK, 0, 0), before) << "cell " << col << "," << row;
                ++clicked;
            }
        EXPECT_GE(clicked, 10);
    }
}

// Between its frame lines each list shows the rows it pages by, each item
// whole on a row of its own.
TEST_F(ProgramScreen, EachListShowsTheRowsItPagesBy) {
    for (int id : {beforeList, afterList, diffList})
        for (int i = 0; i < 30; ++i) add(id, "item" + std::to_string(100 + i));
    const Screen screen = drawScreen(80, 30, view_);
    for (int id : {beforeList, afterList, diffList}) {
        SCOPED_TRACE(id);
        const HWND list = GetDlgItem(main_, id);
        std::vector<int> rows;
        for (int row = 0; row < screen.canvas.rows(); ++row)
            for (int col = 0; col < screen.canvas.cols(); ++col) {
                const Hit &hit = screen.canvas.at(col, row).hit;
                if (hit.kind == Hit::Kind::ClientPoint && hit.window == list) {
                    rows.push_back(row);
                    break;
                }
            }
        ASSERT_EQ(static_cast<int>(rows.size()), platform::visibleRows(list));
        for (std::size_t k = 0; k < rows.size(); ++k) {
            EXPECT_EQ(rows[k], rows[0] + static_cast<int>(k)) << "rows side by side";
            EXPECT_NE(narrow(screen.canvas.rowText(rows[k])).find("item" + std::to_string(100 + k)), std::string::npos)
                << screenText(screen);
        }
    }
}

// A selected row is drawn in the focus's colours in the list that has the
// focus and in the plain selection's in the other, whole across the list;
// the rows not selected in neither; and the colours follow the focus.
TEST_F(ProgramScreen, TheSelectionShowsWhetherItsListHasTheFocus) {
    for (int id : {beforeList, afterList})
        for (const char *text : {"alpha", "beta", "gamma"}) add(id, std::string(text) + std::to_string(id));
    SendDlgItemMessage(main_, beforeList, LB_SETCURSEL, 1, 0);
    SendDlgItemMessage(main_, afterList, LB_SETCURSEL, 2, 0);
    settle();
    // The roles of the cells on the row that shows `text`, within the list's own cells.
    const auto rolesOf = [&](const Screen &screen, int id, const std::string &text) {
        const HWND list = GetDlgItem(main_, id);
        std::vector<Role> roles;
        for (int row = 0; row < screen.canvas.rows(); ++row) {
            if (narrow(screen.canvas.rowText(row)).find(text) == std::string::npos) continue;
            for (int col = 0; col < screen.canvas.cols(); ++col)
                if (screen.canvas.at(col, row).hit.window == list &&
                    screen.canvas.at(col, row).hit.kind == Hit::Kind::ClientPoint)
                    roles.push_back(screen.canvas.at(col, row).role);
        }
        return roles;
    };
    const auto allOf = [](const std::vector<Role> &roles, Role role) {
        return !roles.empty() && std::all_of(roles.begin(), roles.end(), [&](Role r) { return r == role; });
    };
    const std::string before = std::to_string(beforeList), after = std::to_string(afterList);
    for (const int focused : {beforeList, afterList}) {
        SCOPED_TRACE(focused);
        SetFocus(GetDlgItem(main_, focused));
        settle();
        const Screen screen = drawScreen(80, 30, view_);
        const bool onBefore = focused == beforeList;
        EXPECT_TRUE(allOf(rolesOf(screen, beforeList, "beta" + before),
                          onBefore ? Role::SelectionFocused : Role::Selection))
            << screenText(screen);
        EXPECT_TRUE(allOf(rolesOf(screen, afterList, "gamma" + after),
                          onBefore ? Role::Selection : Role::SelectionFocused));
        EXPECT_TRUE(allOf(rolesOf(screen, beforeList, "alpha" + before), Role::Window));
        EXPECT_TRUE(allOf(rolesOf(screen, afterList, "beta" + after), Role::Window));
    }
}

TEST_F(ProgramScreen, HostileItemTextsShowEscapedAndSendNothingToTheTerminal) {
    const std::vector<std::string> hostile = {"zz\x1b[31mred", "a\x1b]0;title\x07", "b\xc2\x9b" "2J", "c\x9b" "H",
                                              "d\rover", "e\xff\xfe", "f\xe2\x80\xaeg"};
    for (const std::string &text : hostile) add(beforeList, text);
    // Invisible characters that would draw nothing, or join their neighbour's cell.
    for (const char *text : {"libc\u200b.so", "h\u00adi\u3164", "x\ufe0f\U000e0041"}) add(afterList, text);
    add(diffList, "zz\x1b[31mre\t1  \t00000001\tso\t/tmp/zz\x1b[31mred.so");
    const Screen screen = drawScreen(80, 30, view_);
    for (int row = 0; row < screen.canvas.rows(); ++row)
        for (int col = 0; col < screen.canvas.cols(); ++col)
            for (wchar_t c : screen.canvas.at(col, row).text)
                ASSERT_TRUE(c == L'\\' || platform::shownAs(static_cast<char32_t>(c)) == platform::ShownAs::Itself)
                    << col << "," << row << ": " << static_cast<unsigned>(c);
    const std::string text = screenText(screen);
    EXPECT_NE(text.find("libc\\u{200B}.so"), std::string::npos) << text;
    EXPECT_NE(text.find("zz\\e[31mre"), std::string::npos) << text;
    EXPECT_NE(text.find("a\\e]0;title"), std::string::npos) << text;
    EXPECT_NE(text.find("h\\u{00AD}i\\u{3164}"), std::string::npos) << text;
    EXPECT_NE(text.find("x\\u{FE0F}\\u{E0041}"), std::string::npos) << text;
}

TEST_F(ProgramScreen, ListsScrollSidewaysAsFarAsTheirExtent) {
    const std::string path = "/tmp/a/long/path/to/the/library/under/test/libtvterm.so";
    add(diffList, "libtvterm\t1  \t00012345\tso\t" + path);
    const HWND diffs = GetDlgItem(main_, diffList);
    const auto rowOf = [&](const Screen &screen, const std::string &needle) {
        for (int row = 0; row < screen.canvas.rows(); ++row) {
            const std::string line = narrow(screen.canvas.rowText(row));
            if (const std::size_t at = line.find(needle); at != std::string::npos) return static_cast<int>(at);
        }
        return -1;
    };
    settle();
    const Screen start = drawScreen(80, 30, view_);
    const int nameAt = rowOf(start, "libtvterm");
    ASSERT_GE(nameAt, 0);
    EXPECT_EQ(rowOf(start, "libtvterm.so"), -1) << "the path's end is out of sight at first";

    // Past the first twelve characters of the path, which starts at the last
    // tab stop (a template unit across is 2 pixels here, a cell 8).
    const int pathColumn = (XPOS_PATH - XPOS_DIFFS) * 2 / 8;
    SendMessage(diffs, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM((pathColumn + 12) * cellWidth, 0));
    const Screen scrolled = drawScreen(80, 30, view_);
    EXPECT_NE(rowOf(scrolled, "libtvterm.so"), -1) << screenText(scrolled);
    EXPECT_EQ(rowOf(scrolled, "/tmp/a/long"), -1);

    SendMessage(diffs, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(0xFFFF, 0));
    EXPECT_EQ(across(diffs), mostAcross(diffs));
    EXPECT_EQ(mostAcross(diffs), 294 - listTextColumns(diffs));
}

// The program sets the extent its widest text would take unescaped; a
// line of bytes that are no UTF-8 draws four cells for each, and its end
// must still be reachable.  On a terminal without UTF-8 every letter past
// ASCII is an escape too.
TEST_F(ProgramScreen, AnEscapedLineScrollsSidewaysToItsEnd) {
    struct Row {
        const char *what;
        bool unicode;
        std::string piece;  // repeated through the path
        int pieceCells;
    };
    const std::vector<Row> rows = {
        {"bytes that are no UTF-8", true, "\xfe", 4},
        {"zero width spaces", true, "\u200b", 8},
        {"letters on a terminal without UTF-8", false, "\u00e9", 8},
    };
    const HWND diffs = GetDlgItem(main_, diffList);
    const int pathColumn = (XPOS_PATH - XPOS_DIFFS) * 2 / 8;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        cells_->setUnicode(row.unicode);
        SendDlgItemMessage(main_, diffList, LB_RESETCONTENT, 0, 0);
        std::string path = "/tmp/";
        for (int i = 0; i < 100; ++i) path += row.piece;
        path += "tail.so";
        add(diffList, "zz\t1  \t00000001\tso\t" + path);
        // A plain line after it, shorter as drawn, decides nothing.
        add(diffList, "zzz\t1  \t00000002\tso\t/tmp/" + std::string(200, 'x') + ".so");
        settle();
        ViewState view;
        view.unicode = row.unicode;
        SendMessage(diffs, WM_HSCROLL, SB_RIGHT, 0);
        const Screen screen = drawScreen(80, 30, view);
        const int end = pathColumn + 5 + 100 * row.pieceCells + 7;
        EXPECT_EQ(mostAcross(diffs), end - listTextColumns(diffs));
        EXPECT_EQ(across(diffs), mostAcross(diffs));
        EXPECT_NE(screenText(screen).find("tail.so"), std::string::npos) << screenText(screen);
    }
}

// Each field of a difference line keeps its column whatever the name
// holds: a name as wide as its column, or wider with its escapes, is cut
// with a mark a cell clear of the count; the owner's escape of a tab shows
// as it stands, and is measured so (the name with it just fits).
TEST_F(ProgramScreen, EachFieldKeepsItsColumnAndANameTooWideIsCutACellClearOfTheNext) {
    add(diffList, "plain\t1  \t00000001\tso\t/p.so");
    add(diffList, "\xe2\x80\xaegnp\t1  \t00000002\tso\t/w.so");  // \u{202E}gnp: the column's 11 cells
    add(diffList, "tabs\\there\t1  \t00000003\tso\t/t.so");  // ten cells: as wide as fits
    add(diffList, "\x01\x02\x03\t1  \t00000004\tso\t/c.so");
    struct Line {
        const wchar_t *path;
        const wchar_t *name;  // as drawn, mark included
    };
    const std::vector<Line> lines = {{L"/p.so", L"plain"},
                                     {L"/w.so", L"\\u{202E}g\u2026"},
                                     {L"/t.so", L"tabs\\there"},
                                     {L"/c.so", L"\\x01\\x02\u2026"}};
    for (const bool unicode : {true, false}) {
        SCOPED_TRACE(unicode ? "UTF-8" : "ASCII");
        ViewState view;
        view.unicode = unicode;
        const Screen screen = drawScreen(80, 30, view);
        const auto rowOf = [&](const wchar_t *path) {
            for (int row = 0; row < screen.canvas.rows(); ++row)
                if (screen.canvas.rowText(row).find(path) != std::wstring::npos) return screen.canvas.rowText(row);
            return std::wstring();
        };
        const std::wstring plain = rowOf(L"/p.so");
        const std::size_t name = plain.find(L"plain");
        ASSERT_NE(name, std::wstring::npos) << screenText(screen);
        const std::vector<std::size_t> fields = {plain.find(L"1  "), plain.find(L"00000001"), plain.find(L"so "),
                                                 plain.find(L"/p.so")};
        for (const Line &line : lines) {
            const std::wstring row = rowOf(line.path);
            SCOPED_TRACE(narrow(row));
            ASSERT_FALSE(row.empty()) << screenText(screen);
            std::wstring drawn = line.name;
            if (!unicode && drawn.back() == L'\u2026') drawn.back() = L'>';
            EXPECT_EQ(row.substr(name, drawn.size()), drawn);
            EXPECT_EQ(row.substr(name + drawn.size(), fields[0] - name - drawn.size()),
                      std::wstring(fields[0] - name - drawn.size(), L' '));
            EXPECT_EQ(row[fields[0]], L'1');
            EXPECT_EQ(row.substr(fields[1], 7), L"0000000");
            EXPECT_EQ(row.substr(fields[2], 2), L"so");
            EXPECT_EQ(row.substr(fields[3], 2), std::wstring(line.path).substr(0, 2));
        }
        const std::wstring cut = std::wstring(L"\\u{202E}g") + (unicode ? L'\u2026' : L'>') + L' ';
        EXPECT_EQ(rowOf(L"/w.so").substr(name, fields[0] - name), cut)
            << "as wide as its column, the name leaves a cell clear";
    }
}

// The widest item is kept from one drawing to the next, and measured again
// once the items or the tab stops change; a terminal without UTF-8
// measures a letter past ASCII as the escape it draws.
TEST_F(ProgramScreen, TheWidestItemIsMeasuredAgainWhenWhatItDependsOnChanges) {
    const HWND diffs = GetDlgItem(main_, diffList);
    const int pathColumn = (XPOS_PATH - XPOS_DIFFS) * 2 / 8;
    const std::string escaped = "zz\t1  \t00000001\tso\t/tmp/" + std::string(100, '\xfe') + ".so";
    const int escapedEnd = pathColumn + 5 + 400 + 3;
    const int extentOnly = 294;
    // One stop at 20 units and on at that spacing, a stop every 5 cells:
    // each column keeps its stop, the handle cut short, and the path starts
    // at the fourth, 20.
    const std::int16_t everyFive[] = {20};
    const int everyFiveEnd = 20 + 5 + 400 + 3;
    struct Step {
        const char *what;
        std::function<void()> change;
        int end;
    };
    const std::vector<Step> steps = {
        {"a plain line", [&] { add(diffList, "aa\t1  \t00000002\tso\t/tmp/aa.so"); }, extentOnly},
        {"an escaped line added", [&] { add(diffList, escaped); }, escapedEnd},
        {"the plain line deleted", [&] { SendMessage(diffs, LB_DELETESTRING, 0, 0); }, escapedEnd},
        {"the escaped line deleted", [&] { SendMessage(diffs, LB_DELETESTRING, 0, 0); }, extentOnly},
        {"added again", [&] { add(diffList, escaped); }, escapedEnd},
        {"other tab stops",
         [&] { SendMessage(diffs, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(everyFive)); }, everyFiveEnd},
        {"emptied", [&] { SendMessage(diffs, LB_RESETCONTENT, 0, 0); }, extentOnly},
        {"inserted at the top",
         [&] { SendMessage(diffs, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(escaped.c_str())); }, everyFiveEnd},
        {"emptied again", [&] { SendMessage(diffs, LB_RESETCONTENT, 0, 0); }, extentOnly},
    };
    settle();
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        drawScreen(80, 30, view_);
        EXPECT_EQ(mostAcross(diffs), step.end - listTextColumns(diffs));
    }
    // A terminal without UTF-8 shows the same bytes as the same escapes; a
    // letter past ASCII becomes one.
    const std::string letters = "zz\t1  \t00000001\tso\t/tmp/" + [] {
        std::string text;
        for (int i = 0; i < 100; ++i) text += "\u00e9";
        return text;
    }() + ".so";
    add(diffList, letters);
    drawScreen(80, 30, view_);
    EXPECT_EQ(mostAcross(diffs), extentOnly - listTextColumns(diffs));
    cells_->setUnicode(false);
    view_.unicode = false;
    SendMessage(diffs, LB_RESETCONTENT, 0, 0);
    add(diffList, letters);
    drawScreen(80, 30, view_);
    EXPECT_EQ(mostAcross(diffs), everyFiveEnd + 400 - listTextColumns(diffs));
}

// The before list has no extent from the program, and names no tab
// columns: each item is measured, unless its bytes could not reach past the
// widest so far (no escape takes more than four cells a byte).
TEST_F(ProgramScreen, AListWithoutAnExtentScrollsToItsWidestItemAsDrawn) {
    struct Row {
        const char *what;
        std::vector<std::string> items;
        int widest;
    };
    const std::vector<Row> rows = {
        {"bad bytes after an item of as many cells as three a byte",
         {"\xff\xff\xff\xff\xff\xff\xff\xff\xff" + std::string(18, 'a'), std::string(18, '\xff')}, 72},
        {"soft hyphens, four cells a byte, after plain letters", {std::string(40, 'a'), [] {
             std::string hyphens;
             for (int i = 0; i < 10; ++i) hyphens += "\u00ad";
             return hyphens;
         }()},
         80},
        {"plain names that fit", {"libc", "libm"}, 4},
    };
    const HWND before = GetDlgItem(main_, beforeList);
    settle();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        SendMessage(before, LB_RESETCONTENT, 0, 0);
        for (const std::string &item : row.items) add(beforeList, item);
        EXPECT_EQ(mostAcross(before), std::max(0, row.widest - listTextColumns(before)));
    }
}

// The program's own labels hold no '&'; a dialog's may: it marks the next
// letter, unless the static is SS_NOPREFIX, which shows it as it is.
TEST_F(ProgramScreen, ALabelsAmpersandMarksItsLetterUnlessTheStaticSaysNoPrefix) {
    const HWND box = CreateWindow("Tarvelin", "Labels", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 40 * 8, 6 * 16,
                                  main_, 0, instance_, nullptr);
    ASSERT_NE(box, 0);
    ASSERT_NE(CreateWindow("STATIC", "&Files of libraries", WS_CHILD | WS_VISIBLE | SS_LEFT, 8, 16, 30 * 8, 16, box,
                           static_cast<HMENU>(1), instance_, nullptr),
              0);
    ASSERT_NE(CreateWindow("STATIC", "Tom&Jerry as written", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 8, 48,
                           30 * 8, 16, box, static_cast<HMENU>(2), instance_, nullptr),
              0);
    const std::string text = screenText(drawScreen(80, 30, view_));
    EXPECT_NE(text.find("Files of libraries"), std::string::npos) << text;
    EXPECT_EQ(text.find("&Files"), std::string::npos) << text;
    EXPECT_NE(text.find("Tom&Jerry as written"), std::string::npos) << text;
}

TEST_F(ProgramScreen, ATerminalTooSmallSaysHowLargeItMustBe) {
    const Screen narrowest = drawScreen(50, 12, view_);
    EXPECT_NE(narrow(narrowest.canvas.rowText(11)).find("at least 65x29 (it is 50x12)"), std::string::npos)
        << screenText(narrowest);
    const Screen small = drawScreen(40, 12, view_);
    EXPECT_NE(narrow(small.canvas.rowText(11)).find("Make the terminal at least 65x29"), std::string::npos)
        << screenText(small);
    const Screen enough = drawScreen(65, 29, view_);
    EXPECT_EQ(screenText(enough).find("at least"), std::string::npos);
}

TEST_F(ProgramScreen, TheSizeNeededIsNeverCutHoweverNarrowTheTerminal) {
    struct Row {
        int cols, rows;
        std::vector<std::string> lastRows;  // the notice, from the top of its rows down
    };
    const std::vector<Row> rows{
        {10, 5, {"Needs", "65x29"}},
        {11, 5, {"Needs 65x29"}},
        {5, 5, {"Needs", "65x29"}},
        {4, 5, {"65x2", "9"}},
        {10, 1, {"65x29"}},
        {3, 2, {"65x", "29"}},
        {1, 5, {"6", "5", "x", "2", "9"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.cols) + "x" + std::to_string(row.rows));
        const Screen screen = drawScreen(row.cols, row.rows, view_);
        const int first = row.rows - static_cast<int>(row.lastRows.size());
        for (std::size_t i = 0; i < row.lastRows.size(); ++i) {
            std::string text = narrow(screen.canvas.rowText(first + static_cast<int>(i)));
            text.erase(text.find_last_not_of(' ') + 1);
            EXPECT_EQ(text, row.lastRows[i]) << screenText(screen);
        }
    }
}

// The system's notice takes one row, the last one free of the too-small
// notice: below the window when the screen has a row to spare, over the
// window's last row when not; cut to the width with the mark, escaped as
// every text is.  Nothing else on the screen changes for it.
TEST_F(ProgramScreen, TheSystemsNoticeTakesTheLastFreeRowCutAndEscaped) {
    const std::string tooLong =
        "The module list is incomplete: 12 processes could not be read (too few file descriptors)";
    std::string wide = "a";
    for (int i = 0; i < 40; ++i) wide += "\xe6\xbc\xa2";  // U+6F22, two cells
    struct Row {
        const char *what;
        int cols, rows;
        bool unicode;
        std::string notice;
        int noticeRow;        // -1: not shown
        std::wstring shown;   // that row, blanks at its end left out
    };
    const std::vector<Row> rows{
        {"a row below the window", 70, 31, true, "List full", 30, L"List full"},
        {"no row to spare: over the window's last row", 65, 29, true, "List full", 28, L"List full"},
        {"too long: cut with the mark", 65, 30, true, tooLong, 29, std::wstring(tooLong.begin(), tooLong.begin() + 64) + L"\u2026"},
        {"too long in ASCII: its mark", 65, 30, false, tooLong, 29, std::wstring(tooLong.begin(), tooLong.begin() + 64) + L">"},
        {"a wide character is never halved", 65, 30, true, wide, 29, L"a" + std::wstring(31, L'\u6f22') + L"\u2026"},
        {"control bytes and a bad byte escaped", 65, 30, true, "lost\x1b[2J\x07 \xff end", 29,
         L"lost\\e[2J\\x07 \\xff end"},
        {"above the too-small notice, over a list's rows", 50, 11, true, "List full", 9, L"List full"},
        {"above a too-small notice of two rows, cut", 10, 5, true, "Module list incomplete", 2, L"Module li\u2026"},
        {"the too-small notice takes every row", 1, 5, true, "List full", -1, L""},
        {"one row, and the size needed on it", 10, 1, true, "List full", -1, L""},
    };
    const auto trimmed = [](std::wstring text) {
        text.erase(text.find_last_not_of(L' ') + 1);
        return text;
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        view_.unicode = row.unicode;
        system_.setNotice("");
        const Screen without = drawScreen(row.cols, row.rows, view_);
        system_.setNotice(row.notice);
        const Screen with = drawScreen(row.cols, row.rows, view_);
        for (int r = 0; r < row.rows; ++r) {
            if (r == row.noticeRow) continue;
            EXPECT_EQ(with.canvas.rowText(r), without.canvas.rowText(r)) << "row " << r << "\n" << screenText(with);
        }
        if (row.noticeRow < 0) continue;
        EXPECT_EQ(trimmed(with.canvas.rowText(row.noticeRow)), row.shown) << screenText(with);
        std::string wrong;  // cells not drawn as the notice's, clickable, or holding what a terminal must not get
        for (int col = 0; col < row.cols; ++col) {
            const Cell &cell = with.canvas.at(col, row.noticeRow);
            if (cell.role != Role::Notice) wrong += " role@" + std::to_string(col);
            if (cell.hit.kind != Hit::Kind::None) wrong += " click@" + std::to_string(col);
            for (wchar_t c : cell.text)
                if (c != L'\\' && platform::shownAs(static_cast<char32_t>(c)) != platform::ShownAs::Itself)
                    wrong += " U+" + std::to_string(static_cast<unsigned>(c)) + "@" + std::to_string(col);
        }
        EXPECT_EQ(wrong, "") << screenText(with);
    }
}

}  // namespace
