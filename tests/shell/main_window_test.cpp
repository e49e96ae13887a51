// The main window on the headless presentation: start, listing, options,
// reset, focus, the About box and the end, through the program's own code.
#include <windows.h>

#include <gtest/gtest.h>

#include "controls/listbox.h"
#include "controls/static.h"
#include "globals.h"
#include "program_run.h"
#include "resource.h"
#include "sized_font.h"
#include "user/input.h"
#include "user/window_system.h"

namespace {

using testing_support::ModuleRecord;
using testing_support::ProgramRun;
using Lines = std::vector<std::string>;

// Each record holds a name, a handle, a usage count and a path. The names are not in alphabetical
// order, while the lists are expected to show them sorted.
const std::vector<ModuleRecord> atStart = {
    {"USER", 0x20, 3, "/lib/user.so"}, {"KERNEL", 0x10, 5, "/lib/kernel.so"}, {"GDI", 0x30, 2, "/lib/gdi.so"}};
// A program started: a new module, and one more user of USER.
const std::vector<ModuleRecord> programStarted = {{"USER", 0x20, 4, "/lib/user.so"},
                                                  {"KERNEL", 0x10, 5, "/lib/kernel.so"},
                                                  {"GDI", 0x30, 2, "/lib/gdi.so"},
                                                  {"PROBE", 0x40, 1, "/opt/probe/probe.exe"}};
// A difference line has five fields parted by tabs: name, count padded to three characters, handle
// as eight decimal digits, file extension and path. The handle 0x40 is 64 and prints as 00000064.
const std::string probeLine = "PROBE\t1  \t00000064\texe\t/opt/probe/probe.exe";
// Only the count of USER differs from the start, 4 instead of 3, so this line belongs to the
// by-count option. Its handle 0x20 prints as 32.
const std::string userLine = "USER\t4  \t00000032\tso\t/lib/user.so";

void close(ProgramRun &program) {
    (void)program;
    // The last step of a test asks for the close and the run is then expected to return 0. An
    // ASSERT that fails earlier leaves its step at once and skips this call, so the exit code may
    // fail as a consequence of the first failure.
    platform::input::postClose(hMainWnd);
}

TEST(MainWindow, StartsWithTheBeforeListFilledAndByNameChecked) {
    const int result = ProgramRun(atStart)
                           .then([](ProgramRun &p) {
                               EXPECT_TRUE(IsWindowVisible(hMainWnd));
                               // The text of an item is the module's name and its item data is the
                               // usage count, shown here as name=count.
                               EXPECT_EQ(p.itemsWithData(IDC_BEFORE), (Lines{"GDI=2", "KERNEL=5", "USER=3"}));
                               EXPECT_TRUE(p.texts(IDC_AFTER).empty());
                               EXPECT_TRUE(p.texts(IDC_DIFFS).empty());
                               EXPECT_EQ(p.checked(IDC_BYNAME), 1);
                               EXPECT_EQ(p.checked(IDC_BYCOUNT), 0);
                               // The globals must agree with the check boxes from the start, since
                               // each is checked separately throughout these tests.
                               EXPECT_EQ(byName, 1);
                               EXPECT_EQ(byCount, 0);
                               EXPECT_EQ(diffListed, 0);
                               EXPECT_EQ(firstPaint, 0);
                               const HWND diffs = GetDlgItem(hMainWnd, IDC_DIFFS);
                               // The view is empty when the window is not a list box, so it is
                               // asserted before use.
                               const std::optional<platform::ListBoxView> view = platform::ListBoxView::of(diffs);
                               ASSERT_TRUE(view);
                               // The four stops at the headings, two pixels a unit, then on at their spacing.
                               std::vector<int> stops;
                               // Each position found is the starting point for the next search,
                               // which is why the loop has no step of its own. The fifth lies
                               // beyond the four stops that were set.
                               for (int x = 0; stops.size() < 5;) stops.push_back(x = view->nextTabPosition(x, 8));
                               // With a base unit of 8, one horizontal dialog unit is 8 / 4 = 2
                               // pixels, and stops count from the list's left edge, hence the
                               // subtraction of XPOS_DIFFS. The fifth stop repeats the last
                               // spacing: XPOS_PATH plus (XPOS_PATH - XPOS_TYPE).
                               EXPECT_EQ(stops, (std::vector<int>{(XPOS_COUNT - XPOS_DIFFS) * 2,
                                                                  (XPOS_HANDLE - XPOS_DIFFS) * 2,
                                                                  (XPOS_TYPE - XPOS_DIFFS) * 2,
                                                                  (XPOS_PATH - XPOS_DIFFS) * 2,
                                                                  (2 * XPOS_PATH - XPOS_TYPE - XPOS_DIFFS) * 2}));
                               // (tmAveCharWidth + 286) characters of 8 pixels.
                               EXPECT_EQ(SendMessage(diffs, LB_GETHORIZONTALEXTENT, 0, 0), (8 + 286) * 8);
                               EXPECT_EQ(GetFocus(), GetDlgItem(hMainWnd, IDC_LISTDIFF));
                               // Each list is as high as its whole rows.
                               for (int id : {IDC_BEFORE, IDC_AFTER, IDC_DIFFS}) {
                                   SCOPED_TRACE(id);
                                   const HWND list = GetDlgItem(hMainWnd, id);
                                   const int height = platform::WindowSystem::current().window(list)->rect.height;
                                   // Fails when a list would show part of a row: with rows of 16
                                   // pixels a height of 100 cannot match, because no whole number
                                   // of rows gives it.
                                   EXPECT_EQ(platform::visibleRows(list) * SendMessage(list, LB_GETITEMHEIGHT, 0, 0),
                                             height);
                               }
                               close(p);
                           })
                           .run();
    EXPECT_EQ(result, 0);
}

// Where each field of item `index` starts, in the main window's client
// pixels: GDI's widths and the list's tab stops, as a presentation lays the
// row out.
std::vector<int> columnStarts(HWND list, int index) {
    const platform::Window *w = platform::WindowSystem::current().window(list);
    const platform::Window *dialog = platform::WindowSystem::current().window(GetParent(list));
    const std::optional<platform::ListBoxView> view = platform::ListBoxView::of(list);
    std::vector<int> starts;
    // Anything missing gives an empty result. The caller compares the number of starts with the
    // number of headings, so this fails there and not by a bad index.
    if (w == nullptr || dialog == nullptr || dialog->dialog == nullptr || !view || !view->contains(index)) return starts;
    const std::string text(view->text(index));
    HDC dc = GetDC(list);
    int x = 0;
    for (std::size_t from = 0;;) {
        // The list's own left edge is added so that the result can be compared with headingLeft,
        // which returns a window's rect.x.
        starts.push_back(w->rect.x + x);
        const std::size_t tab = text.find('\t', from);
        const std::string field = text.substr(from, tab == std::string::npos ? std::string::npos : tab - from);
        // GetTextExtent packs the width into the low word and the height into the high word.
        x += LOWORD(GetTextExtent(dc, field.c_str(), static_cast<int>(field.size())));
        // Must come before the tab step. After the last field tab is npos, and npos + 1 wraps to
        // 0, which would start the line over without end.
        if (tab == std::string::npos) break;
        // The next field begins at the first stop after the text so far, so a field too wide for
        // its column pushes the rest one stop further and out from under their headings.
        x = view->nextTabPosition(x, dialog->dialog->baseUnitX);
        from = tab + 1;
    }
    ReleaseDC(list, dc);
    return starts;
}

// The left edge of the main window's static that reads `text`.
int headingLeft(const char *text) {
    for (HWND child : platform::WindowSystem::current().window(hMainWnd)->children) {
        const platform::Window *w = platform::WindowSystem::current().window(child);
        // Matching the window procedure as well as the text keeps another kind of control with the
        // same caption from being taken for the heading.
        if (w->windowClass->proc == platform::StaticWndProc && w->text == text) return w->rect.x;
    }
    // ADD_FAILURE does not stop the test, so a value far left of any column is returned and the
    // comparison with it fails as well.
    ADD_FAILURE() << "no heading " << text;
    return -1000;
}

TEST(MainWindow, EachColumnOfADifferenceLineStartsUnderItsHeading) {
    // Handles that print as eight characters, either sign; counts of one and two digits.
    const std::vector<ModuleRecord> loaded = {
        {"USER", 0x20, 3, "/lib/user.so"},
        {"libprobe", 0x4321, 1, "/opt/probe/libprobe.so"},
        {"libwide_m", 0xC0DE, 12, "/usr/lib/x86_64-linux-gnu/libwide_m.so.6"},
        {"plugin", 0x7FFF, 2, "/opt/a folder.d/plugin"}};
    const int result =
        ProgramRun({loaded[0]})
            .then([&](ProgramRun &p) {
                // The run began with USER alone, so the other three modules are new and give the
                // three lines expected below, by name only.
                p.setModules(loaded);
                p.click(IDC_LISTDIFF);
            })
            .then([](ProgramRun &p) {
                const HWND diffs = GetDlgItem(hMainWnd, IDC_DIFFS);
                const std::vector<int> headings = {headingLeft("name"), headingLeft("count"), headingLeft("handle"),
                                                   headingLeft("type"), headingLeft("path / file name")};
                HDC dc = GetDC(hMainWnd);
                // One average character of the window's font is the distance a column may be off
                // its heading.
                TEXTMETRIC metrics;
                GetTextMetrics(dc, &metrics);
                ReleaseDC(hMainWnd, dc);
                const std::vector<std::string> lines = p.texts(IDC_DIFFS);
                ASSERT_EQ(lines.size(), 3u);
                for (int i = 0; i < 3; ++i) {
                    SCOPED_TRACE(lines[static_cast<std::size_t>(i)]);
                    const std::vector<int> starts = columnStarts(diffs, i);
                    // Guards the index into headings: each line must split into exactly as many
                    // fields as there are headings.
                    ASSERT_EQ(starts.size(), headings.size());
                    for (std::size_t c = 0; c < starts.size(); ++c)
                        EXPECT_NEAR(starts[c], headings[c], metrics.tmAveCharWidth) << "column " << c;
                }
                close(p);
            })
            .run();
    EXPECT_EQ(result, 0);
}

TEST(MainWindow, NothingStartedListsNothingByNameAndOnlyChangedCountsByCount) {
    std::vector<ModuleRecord> countChanged = atStart;
    // The count goes from 5 to 6 while the set of names stays the same, which sets the two options
    // apart.
    countChanged[1].usage = 6;  // KERNEL, with nothing new
    const int result = ProgramRun(atStart)
                           .then([&](ProgramRun &p) {
                               p.setModules(countChanged);
                               // The effect of a click is looked at in the next step, not right
                               // after the call; the other tests follow the same pattern.
                               p.click(IDC_LISTDIFF);
                           })
                           .then([](ProgramRun &p) {
                               EXPECT_TRUE(p.texts(IDC_DIFFS).empty());
                               // The flag records that a listing was run, not that it found
                               // anything. It is set here although the list is empty.
                               EXPECT_EQ(diffListed, 1);
                               p.click(IDC_BYCOUNT);
                           })
                           .then([](ProgramRun &p) {
                               // Switching the option on is enough to show the line, with no
                               // second click on the list button. The handle 0x10 prints as
                               // 00000016.
                               EXPECT_EQ(p.texts(IDC_DIFFS), (Lines{"KERNEL\t6  \t00000016\tso\t/lib/kernel.so"}));
                               close(p);
                           })
                           .run();
    EXPECT_EQ(result, 0);
}

TEST(MainWindow, OptionsRebuildTheLinesFromTheRecordsHeld) {
    const int result =
        ProgramRun(atStart)
            .then([](ProgramRun &p) {
                p.setModules(programStarted);
                p.click(IDC_LISTDIFF);
            })
            .then([](ProgramRun &p) {
                EXPECT_EQ(p.texts(IDC_DIFFS), (Lines{probeLine}));
                // The system changes again; a toggle must not take a new snapshot.
                p.setModules(atStart);
                p.setModules(programStarted);
                p.click(IDC_BYCOUNT);
            })
            .then([](ProgramRun &p) {
                EXPECT_EQ(byCount, 1);
                // PROBE is there because its name is new and USER because its count changed; with
                // both options on, each still appears once.
                EXPECT_EQ(p.texts(IDC_DIFFS), (Lines{probeLine, userLine}));
                EXPECT_EQ(p.itemsWithData(IDC_AFTER), (Lines{"GDI=2", "KERNEL=5", "PROBE=1", "USER=4"}));
                p.click(IDC_BYNAME);
            })
            .then([](ProgramRun &p) {
                EXPECT_EQ(byName, 0);
                // A new module is not a changed count: PROBE disappears with the by-name option
                // even though by-count is still on.
                EXPECT_EQ(p.texts(IDC_DIFFS), (Lines{userLine}));
                p.click(IDC_BYCOUNT);
            })
            .then([](ProgramRun &p) {
                EXPECT_TRUE(p.texts(IDC_DIFFS).empty());  // both unchecked
                close(p);
            })
            .run();
    EXPECT_EQ(result, 0);
}

// Each click of a check box, with what both boxes and the lines show after
// it: every option is reached from each state of the other, so an option
// that read the other's box shows.
TEST(MainWindow, EachOptionFollowsItsOwnCheckBox) {
    // One click and the state expected after it, not before it.
    struct Toggle {
        int box;
        LRESULT byNameChecked, byCountChecked;
        Lines lines;
    };
    // The rows build on each other, starting from by-name on and by-count off, and each flips only
    // its own box. Together they switch each box both on and off under both states of the other.
    // Adding, removing or moving a row changes what the later rows must expect.
    const std::vector<Toggle> toggles = {
        {IDC_BYCOUNT, 1, 1, {probeLine, userLine}},
        {IDC_BYNAME, 0, 1, {userLine}},
        {IDC_BYCOUNT, 0, 0, {}},
        {IDC_BYCOUNT, 0, 1, {userLine}},
        {IDC_BYNAME, 1, 1, {probeLine, userLine}},
        {IDC_BYCOUNT, 1, 0, {probeLine}},
        {IDC_BYNAME, 0, 0, {}},
        {IDC_BYNAME, 1, 0, {probeLine}},
    };
    ProgramRun program(atStart);
    program.then([](ProgramRun &p) {
        p.setModules(programStarted);
        p.click(IDC_LISTDIFF);
    });
    for (std::size_t i = 0; i < toggles.size(); ++i) {
        // The index is copied because a step can outlive its turn of the loop. The table lives
        // until run has returned, so a reference is enough for it.
        program.then([&toggles, i](ProgramRun &p) {
            // A step first checks the click made by the step before it, so the first one has
            // nothing to check and the last click needs the extra step after the loop.
            if (i > 0) {
                const Toggle &done = toggles[i - 1];
                SCOPED_TRACE("after click " + std::to_string(i));
                EXPECT_EQ(p.checked(IDC_BYNAME), done.byNameChecked);
                EXPECT_EQ(p.checked(IDC_BYCOUNT), done.byCountChecked);
                EXPECT_EQ(byName, done.byNameChecked);
                EXPECT_EQ(byCount, done.byCountChecked);
                EXPECT_EQ(p.texts(IDC_DIFFS), done.lines);
            }
            p.click(toggles[i].box);
        });
    }
    program.then([&toggles](ProgramRun &p) {
        SCOPED_TRACE("after the last click");
        EXPECT_EQ(p.texts(IDC_DIFFS), toggles.back().lines);
        close(p);
    });
    EXPECT_EQ(program.run(), 0);
}

// In a font of 7 x 15 whose widest character is 12 across: the lines'
// extent is measured in that font's average width, and every list holds
// whole rows of that font's height.
TEST(MainWindow, InAFontOtherThan8By16TheExtentAndTheRowsFollowThatFont) {
    const int result =
        ProgramRun(atStart)
            .inFont(testing_support::oddFont)
            .then([](ProgramRun &p) {
                // The expected extent is 293 * 7 = 2051 pixels. Using the widest character, 12, or
                // the usual 8 would give another number.
                EXPECT_EQ(SendDlgItemMessage(hMainWnd, IDC_DIFFS, LB_GETHORIZONTALEXTENT, 0, 0), (7 + 286) * 7)
                    << "tmAveCharWidth + 286 characters of 7 pixels";
                for (int id : {IDC_BEFORE, IDC_AFTER, IDC_DIFFS}) {
                    SCOPED_TRACE(id);
                    const HWND list = GetDlgItem(hMainWnd, id);
                    EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 15);
                    // Whole rows of another height show up here: 96 pixels are six rows of 16, but
                    // leave a remainder of 6 when divided by 15.
                    EXPECT_EQ(platform::WindowSystem::current().window(list)->rect.height % 15, 0);
                }
                close(p);
            })
            .run();
    EXPECT_EQ(result, 0);
}

// No input can come any more (the terminal hung up, the display went):
// the program ends with a code that says it did not choose to.
TEST(MainWindow, EndsWithCodeOneWhenNoInputCanCome) { EXPECT_EQ(ProgramRun(atStart).run(), 1); }

TEST(MainWindow, TogglingBeforeAnyListingRunsNoPass) {
    const int result = ProgramRun(atStart)
                           .then([](ProgramRun &p) {
                               // The modules must differ from the start, or a pass run by mistake
                               // would find nothing and the empty lists below would prove nothing.
                               p.setModules(programStarted);
                               p.click(IDC_BYCOUNT);
                           })
                           .then([](ProgramRun &p) {
                               EXPECT_EQ(byCount, 1);
                               EXPECT_TRUE(p.texts(IDC_DIFFS).empty());
                               // An empty after list shows that no second snapshot was taken
                               // either; only the option itself has changed.
                               EXPECT_TRUE(p.texts(IDC_AFTER).empty());
                               close(p);
                           })
                           .run();
    EXPECT_EQ(result, 0);
}

TEST(MainWindow, ListingTwiceListsEachDifferenceOnce) {
    const int result = ProgramRun(atStart)
                           .then([](ProgramRun &p) {
                               p.setModules(programStarted);
                               p.click(IDC_LISTDIFF);
                               // A pass that added to the old lines without clearing them would
                               // show the PROBE line twice.
                               p.click(IDC_LISTDIFF);
                           })
                           .then([](ProgramRun &p) {
                               EXPECT_EQ(p.texts(IDC_DIFFS), (Lines{probeLine}));
                               close(p);
                           })
                           .run();
    EXPECT_EQ(result, 0);
}

TEST(MainWindow, ResetTakesANewBeforeRecordAndKeepsTheOptions) {
    const int result = ProgramRun(atStart)
                           .then([](ProgramRun &p) {
                               p.setModules(programStarted);
                               p.click(IDC_BYCOUNT);
                               p.click(IDC_LISTDIFF);
                           })
                           .then([](ProgramRun &p) {
                               // Both options are on, so the new PROBE and the changed USER are
                               // listed. This makes sure that the reset has something to clear.
                               EXPECT_EQ(p.texts(IDC_DIFFS).size(), 2u);
                               p.click(IDC_RESETALL);
                           })
                           .then([](ProgramRun &p) {
                               // The modules present at the reset become the new starting point,
                               // PROBE and the higher count of USER included.
                               EXPECT_EQ(p.itemsWithData(IDC_BEFORE),
                                         (Lines{"GDI=2", "KERNEL=5", "PROBE=1", "USER=4"}));
                               EXPECT_TRUE(p.texts(IDC_AFTER).empty());
                               EXPECT_TRUE(p.texts(IDC_DIFFS).empty());
                               // Back to the state before any listing, in which toggling an option
                               // runs no pass.
                               EXPECT_EQ(diffListed, 0);
                               EXPECT_EQ(p.checked(IDC_BYNAME), 1);
                               EXPECT_EQ(p.checked(IDC_BYCOUNT), 1);
                               p.click(IDC_LISTDIFF);  // nothing new since the reset
                           })
                           .then([](ProgramRun &p) {
                               EXPECT_TRUE(p.texts(IDC_DIFFS).empty());
                               close(p);
                           })
                           .run();
    EXPECT_EQ(result, 0);
}

TEST(MainWindow, FocusOnTheWindowGoesToListDifferences) {
    const int result = ProgramRun(atStart)
                           .then([](ProgramRun &p) {
                               // The focus is already on the list button at the start, so it has
                               // to be moved away first for the next call to show anything.
                               SetFocus(GetDlgItem(hMainWnd, IDC_BEFORE));
                               SetFocus(hMainWnd);
                               EXPECT_EQ(GetFocus(), GetDlgItem(hMainWnd, IDC_LISTDIFF));
                               close(p);
                           })
                           .run();
    EXPECT_EQ(result, 0);
}

TEST(MainWindow, TheMenuCommandOpensTheAboutBox) {
    const int result =
        ProgramRun(atStart)
            .then([](ProgramRun &) { platform::input::postMenuCommand(hMainWnd, IDM_ABOUT); })
            .then([](ProgramRun &) {
                const HWND box = platform::WindowSystem::current().activeWindow();
                // Without a box of its own the steps below would look for the OK button in the
                // main window, so the test stops here.
                ASSERT_NE(box, hMainWnd);
                char caption[64];
                GetWindowText(box, caption, sizeof caption);
                EXPECT_STREQ(caption, "Tarvelin ... V 1.10");
                // The box is modal: its owner takes no input until the box is gone, and the next
                // step checks that it is enabled again.
                EXPECT_FALSE(IsWindowEnabled(hMainWnd));
                // The click is posted, so the box is still open when this step returns; its end is
                // checked in the next one.
                platform::input::postClick(GetDlgItem(box, IDOK));
            })
            .then([](ProgramRun &p) {
                EXPECT_EQ(platform::WindowSystem::current().activeWindow(), hMainWnd);
                EXPECT_TRUE(IsWindowEnabled(hMainWnd));
                // Closing the box makes the main window active again, and the focus must end up on
                // the list button, not on the window itself.
                EXPECT_EQ(GetFocus(), GetDlgItem(hMainWnd, IDC_LISTDIFF));
                close(p);
            })
            .run();
    EXPECT_EQ(result, 0);
}

TEST(MainWindow, TheListsNotificationsDoNothing) {
    const int result = ProgramRun(atStart)
                           .then([](ProgramRun &) {
                               // The point 4,4 lies inside the first row of the list, so the click
                               // selects item 0.
                               platform::input::postClickAt(GetDlgItem(hMainWnd, IDC_BEFORE), 4, 4);
                           })
                           .then([](ProgramRun &p) {
                               // Shows that the click really reached the list. Otherwise the
                               // checks that nothing happened would pass for the wrong reason.
                               EXPECT_EQ(SendDlgItemMessage(hMainWnd, IDC_BEFORE, LB_GETCURSEL, 0, 0), 0);
                               EXPECT_TRUE(p.texts(IDC_AFTER).empty());
                               EXPECT_EQ(diffListed, 0);
                               close(p);
                           })
                           .run();
    EXPECT_EQ(result, 0);
}

}  // namespace
