// The whole program on Qt's offscreen platform with a module table of the
// test's own, in the system font and with the main window's template in
// fonts of other base units: each column of a difference line starts under
// its heading, and every list shows whole rows.
#include <windows.h>

#include <gtest/gtest.h>

#include <QTest>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "controls/builtin_classes.h"
#include "controls/listbox.h"
#include "controls/static.h"
#include "globals.h"
#include "presentation/qt/list_box_widget.h"
#include "presentation/qt/qt_presentation.h"
#include "program_instance.h"
#include "program_script.h"
#include "resource.h"
#include "toolhelp/module_source.h"
#include "user/window_system.h"

namespace {

using platform::qt::ListBoxWidget;
using platform::qt::QtPresentation;
using platform::toolhelp::ModuleRecord;
using testing_support::ProgramScript;

// One parameter of the suite. The points field picks the loader in runProgram, and with 0 the face
// is not read at all.
struct FontCase {
    const char *name;
    std::uint16_t points;  // 0: the template as the program has it, in the system font
    const char *face;
};

// GoogleTest finds this overload through the argument's type and prints the case's name in a
// failure instead of the struct's raw bytes.
void PrintTo(const FontCase &font, std::ostream *out) { *out << font.name; }

// This record is in the table both before and after the click, so it is no difference: of the four
// records in the second table, three are listed.
const ModuleRecord atStart{"USER", 0x20, 3, "/lib/user.so"};
// Handles that print as eight characters of either sign, counts of one and two digits.
const std::vector<ModuleRecord> loaded = {
    atStart,
    {"libprobe", 0x4321, 1, "/opt/probe/libprobe.so"},
    {"libwide_m", 0xC0DE, 12, "/usr/lib/x86_64-linux-gnu/libwide_m.so.6"},
    {"_ctypes", 0x7FFF, 2, "/usr/lib/python3.11/lib-dynload/_ctypes.cpython-311-x86_64-linux-gnu.so"}};

// Where the static reading `text` starts in the main window's client area.
int headingLeft(QtPresentation &qt, const char *text) {
    // Both the window procedure and the text must match, so a control of another class with the
    // same text is not taken for a heading.
    for (HWND child : platform::WindowSystem::current().window(hMainWnd)->children) {
        const platform::Window *w = platform::WindowSystem::current().window(child);
        if (w->windowClass->proc == platform::StaticWndProc && w->text == text) return qt.widgetOf(child)->x();
    }
    // A fatal assertion cannot be used in a function that returns an int. The failure is recorded
    // here, and -1000 lies so far left that the column comparison fails too instead of passing by
    // chance.
    ADD_FAILURE() << "no heading " << text;
    return -1000;
}

// Returns void because the ASSERT macros leave by a plain return. They end only this function, so
// the script step that called it still goes on to close the window.
void checkColumns(QtPresentation &qt) {
    auto *diffs = dynamic_cast<ListBoxWidget *>(qt.widgetOf(GetDlgItem(hMainWnd, IDC_DIFFS)));
    ASSERT_NE(diffs, nullptr);
    const std::vector<int> headings = {headingLeft(qt, "name"), headingLeft(qt, "count"), headingLeft(qt, "handle"),
                                       headingLeft(qt, "type"), headingLeft(qt, "path / file name")};
    HDC dc = GetDC(hMainWnd);
    TEXTMETRIC metrics;
    GetTextMetrics(dc, &metrics);
    ReleaseDC(hMainWnd, dc);
    // One row for each loaded module except atStart: 4 - 1 = 3, the count the script waited for
    // before calling this.
    for (int i = 0; i < static_cast<int>(loaded.size()) - 1; ++i) {
        SCOPED_TRACE(diffs->rowText(i).toStdString());
        const std::vector<ListBoxWidget::Column> columns = diffs->rowColumns(i);
        ASSERT_EQ(columns.size(), headings.size());
        for (std::size_t c = 0; c < columns.size(); ++c) {
            // A column's x is measured in the list's viewport, a heading's in its parent widget.
            // Mapping to the list's parent adds the list's own position and frame; without it the
            // two numbers could not be compared.
            const int x = diffs->viewport()->mapTo(diffs->parentWidget(), QPoint(columns[c].x, 0)).x();
            EXPECT_NEAR(x, headings[c], metrics.tmAveCharWidth) << "column " << c << " " << columns[c].text.toStdString();
        }
    }
}

void checkWholeRows(QtPresentation &qt) {
    for (int id : {IDC_BEFORE, IDC_AFTER, IDC_DIFFS}) {
        SCOPED_TRACE(id);
        auto *list = dynamic_cast<ListBoxWidget *>(qt.widgetOf(GetDlgItem(hMainWnd, id)));
        ASSERT_NE(list, nullptr);
        const int rowHeight = SendDlgItemMessage(hMainWnd, id, LB_GETITEMHEIGHT, 0, 0);
        // With rows of 16 pixels, a viewport 160 high holds ten and passes, while one of 165
        // leaves 5 pixels of a cut row and fails.
        EXPECT_EQ(list->viewport()->height() % rowHeight, 0) << list->viewport()->height() << " by " << rowHeight;
        // A viewport of height 0 would also give remainder 0 above, so this rules out a list that
        // shows nothing.
        EXPECT_GT(list->viewport()->height(), 0);
    }
}

// Runs the program in this (child) process; returns WinMain's result.
int runProgram(const FontCase &font) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Qt's application object refers to argc and argv for as long as it lives, so they are
    // declared before the window system that owns the presentation and are destroyed after it.
    int argc = 1;
    char name[] = "tarvelin";
    char *argv[] = {name, nullptr};
    auto owned = std::make_unique<QtPresentation>(argc, argv, platform::qt::ApplicationNames{"Tarvelin", "tarvelin"});
    // The reference is taken before ownership moves into the window system. It stays valid because
    // the system lives to the end of this function.
    QtPresentation &qt = *owned;
    platform::WindowSystem system(std::move(owned), platform::builtInClasses());
    platform::toolhelp::ScopedModuleTable table({atStart});
    const HINSTANCE instance = font.points == 0 ? testing_support::loadProgramInstance()
                                                : testing_support::loadProgramInstanceWithFont(font.points, font.face);

    // The script must exist before WinMain is called, since that call returns only when the
    // program ends. Each step has a name, a condition to wait for and an action to run once it
    // holds.
    ProgramScript script({
        {"the before list filled at the first paint",
         [] { return SendDlgItemMessage(hMainWnd, IDC_BEFORE, LB_GETCOUNT, 0, 0) > 0; },
         [&] {
             // The table may change only after the before list is filled. Changed earlier, the new
             // modules would already be in that list and would not show up as differences.
             table.set(loaded);
             QTest::mouseClick(qt.widgetOf(GetDlgItem(hMainWnd, IDC_LISTDIFF)), Qt::LeftButton);
         }},
        {"the new modules listed",
         [] { return SendDlgItemMessage(hMainWnd, IDC_DIFFS, LB_GETCOUNT, 0, 0) == 3; },
         [&] {
             const platform::DialogState *dialog = platform::WindowSystem::current().window(hMainWnd)->dialog.get();
             const LONG units = GetDialogBaseUnits();
             // With a template font, both base units must differ from the system font's, or the
             // case would lay out no differently in that direction and test nothing new.
             if (font.points != 0) {
                 EXPECT_TRUE(dialog->baseUnitX != LOWORD(units) && dialog->baseUnitY != HIWORD(units))
                     << dialog->baseUnitX << "x" << dialog->baseUnitY << ": the template's font was not taken";
             }
             EXPECT_FALSE(dialog->baseUnitX == 8 && dialog->baseUnitY == 16);
             checkColumns(qt);
             checkWholeRows(qt);
             // Closing the main window lets WinMain return; without it the program would keep
             // waiting for messages.
             qt.widgetOf(hMainWnd)->close();
         }},
    });
    const int result = WinMain(instance, 0, name, SW_SHOWNORMAL);
    EXPECT_EQ(script.timedOut(), "") << "timed out waiting for this";
    // A program that ended early could still return zero, so the result alone does not show that
    // the checks in the steps were run.
    EXPECT_TRUE(script.finished());
    return result;
}

class QtColumns : public ::testing::TestWithParam<FontCase> {};

TEST_P(QtColumns, EachColumnStartsUnderItsHeadingAndEveryListShowsWholeRows) {
    // The program keeps its state in globals such as hMainWnd, so each font gets a process to
    // itself and starts with fresh ones.
    testing_support::expectProgramEndsWithZero([this] { return runProgram(GetParam()); });
}

// The last argument turns the case's name into the test's suffix, so names must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(Fonts, QtColumns,
                         ::testing::Values(FontCase{"SystemFont", 0, ""}, FontCase{"SmallSans", 8, "MS Sans Serif"},
                                           FontCase{"LargeSerif", 12, "Times New Roman"}),
                         [](const ::testing::TestParamInfo<FontCase> &param) { return std::string(param.param.name); });

}  // namespace
