/*
 * Holds a table of list box cases and plays each on a live list through a ListBoxDriver. A case
 * gives messages that prepare the list, inputs to perform and the state expected at the end.
 * Expected indices and scroll offsets are written relative to the rows shown and the view's width,
 * and become numbers only once the list exists, so one table fits lists of different sizes and
 * fonts. The test settles the driver between stages, discards the notifications from the setup,
 * then compares selection, caret, scrolling and notifications.
 */
#include "list_behaviour.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <sstream>

#include "controls/listbox.h"

namespace testing_support {

namespace {

// Long enough for the cases counted in pages: the one that starts at top index rows + 2 must not
// pass the last page at 40 - rows, which holds up to 19 rows shown (21 against 21).
constexpr int itemCount = 40;
constexpr int last = itemCount - 1;
// The extent the program gives the list, in views: room to page across.
constexpr int extentInViews = 4;

using Kind = ListInput::Kind;

// These helpers fill ListInput by position, in the order kind, key, row, notches, bar, code, with
// a zero for each field skipped, so they depend on that order.
ListInput key(WORD virtualKey) { return {Kind::Key, virtualKey}; }
// The row counts from the top row shown, not from the first item: click(2) at top index 5 selects
// item 7.
ListInput click(int row) { return {Kind::Click, 0, row}; }
ListInput doubleClick(int row) { return {Kind::DoubleClick, 0, row}; }
// Positive means towards the end of the list, the reverse of WM_MOUSEWHEEL's sign: wheel(1) takes
// the top index from 0 to 3.
ListInput wheel(int notches) { return {Kind::Wheel, 0, 0, notches}; }
ListInput down(WORD code) { return {Kind::Bar, 0, 0, 0, WM_VSCROLL, code}; }
ListInput across(WORD code) { return {Kind::Bar, 0, 0, 0, WM_HSCROLL, code}; }

// In a ByRows the second number is multiplied by the rows shown and added to the first: with 10
// rows, {-2, 2} is 18 and lastPage is 30.
constexpr ByRows none{LB_ERR, 0};
constexpr ByRows item(int index) { return {index, 0}; }
// The top index that shows the last rows whole.
constexpr ByRows lastPage{itemCount, -1};
constexpr Across start{};

ListSetup selected(ByRows index) { return {LB_SETCURSEL, index}; }
ListSetup scrolledTo(ByRows index) { return {LB_SETTOPINDEX, index}; }
ListSetup caretOn(ByRows index) { return {LB_SETCARETINDEX, index}; }

}  // namespace

std::vector<ListCase> listBoxCases(const std::function<bool(const ListInput &)> &offered) {
    // Expected values stand in the order selection, caret, top index, horizontal offset,
    // LBN_SELCHANGE count, LBN_DBLCLK count. With 10 rows shown, Down and two Page Downs select 0,
    // 9 and 18, and the top index becomes 9 so that 18 is the bottom row. Where nothing is
    // selected at the end, the caret is expected to equal the top index; with a selection,
    // scrolling alone leaves the caret where it was.
    const std::vector<ListCase> cases = {
        // Keys.
        {"DownWithNothingSelectedSelectsTheFirstItem", {}, {key(VK_DOWN)}, item(0), item(0), item(0), start, 1},
        {"DownAndUpMoveByOne", {}, {key(VK_DOWN), key(VK_DOWN), key(VK_DOWN), key(VK_UP)}, item(1), item(1),
         item(0), start, 4},
        {"EndSelectsTheLastItemAndScrollsItIntoView", {}, {key(VK_END)}, item(last), item(last), lastPage, start,
         1},
        {"HomeGoesBackToTheFirst", {}, {key(VK_END), key(VK_HOME)}, item(0), item(0), item(0), start, 2},
        {"PageDownMovesByTheRowsShownLessOne", {}, {key(VK_DOWN), key(VK_NEXT)}, {-1, 1}, {-1, 1}, item(0), start,
         2},
        {"ASecondPageDownScrollsTheSelectionIntoViewAtTheBottom", {}, {key(VK_DOWN), key(VK_NEXT), key(VK_NEXT)},
         {-2, 2}, {-2, 2}, {-1, 1}, start, 3},
        {"PageUpFromTheEndMovesBackTheRowsShownLessOne", {}, {key(VK_END), key(VK_PRIOR)}, lastPage, lastPage,
         lastPage, start, 2},
        {"UpFromTheTopRowShownScrollsUpARow", {selected(item(10)), scrolledTo(item(10))}, {key(VK_UP)}, item(9),
         item(9), item(9), start, 1},
        {"KeysMoveFromTheCaretTheProgramSet", {caretOn(item(20))}, {key(VK_DOWN)}, item(21), item(21), {22, -1},
         start, 1},
        {"HomeOnTheFirstItemSaysNothing", {selected(item(0))}, {key(VK_HOME)}, item(0), item(0), item(0), start,
         0},
        // Clicks.
        {"AClickSelectsTheRowItLandsOnBelowTheTopIndex", {scrolledTo(item(5))}, {click(2)}, item(7), item(7),
         item(5), start, 1},
        {"AClickOnTheSelectedRowSaysNothing", {selected(item(3))}, {click(3)}, item(3), item(3), item(0), start,
         0},
        {"ADoubleClickSelectsAndTellsTheParent", {}, {doubleClick(1)}, item(1), item(1), item(0), start, 1, 1},
        {"KeysGoOnFromTheRowClicked", {scrolledTo(item(5))}, {click(2), key(VK_DOWN)}, item(8), item(8), item(5),
         start, 2},
        // The wheel.
        {"ANotchOfTheWheelScrollsThreeRowsAndLeavesTheSelection", {selected(item(0))}, {wheel(1)}, item(0),
         item(0), item(3), start, 0},
        {"TheWheelUpFromAScrolledList", {scrolledTo(item(10))}, {wheel(-1)}, none, item(10 - 3), item(7), start},
        {"TheWheelStopsWhereTheLastRowsFillTheList", {scrolledTo({itemCount - 1, -1})}, {wheel(1)}, none,
         lastPage, lastPage, start},
        // The vertical scroll bar.
        {"TheDownArrowScrollsARow", {}, {down(SB_LINEDOWN)}, none, item(1), item(1), start},
        {"TheTrackBelowTheThumbScrollsThePageShown", {}, {down(SB_PAGEDOWN)}, none, {0, 1}, {0, 1}, start},
        {"TheTrackAboveTheThumbScrollsBackThePageShown", {scrolledTo({2, 1})}, {down(SB_PAGEUP)}, none, item(2),
         item(2), start},
        {"TheUpArrowAtTheTopDoesNothing", {}, {down(SB_LINEUP)}, none, item(0), item(0), start},
        {"ToTheBottomShowsTheLastRowsWhole", {}, {down(SB_BOTTOM)}, none, lastPage, lastPage, start},
        {"TheThumbDraggedToTheEndShowsTheLastRowsWhole", {}, {down(SB_THUMBTRACK)}, none, lastPage, lastPage,
         start},
        {"KeysAfterScrollingBringTheSelectionBackIntoView", {selected(item(0))}, {down(SB_PAGEDOWN), key(VK_DOWN)},
         item(1), item(1), item(1), start, 1},
        // Across.
        {"RightScrollsAcrossByACharacter", {}, {key(VK_RIGHT)}, none, item(0), item(0), Across{1, 0}},
        {"LeftGoesBackAndNoFurtherThanTheStart", {},
         {key(VK_RIGHT), key(VK_RIGHT), key(VK_LEFT), key(VK_LEFT), key(VK_LEFT)}, none, item(0), item(0), start},
        {"TheRightArrowScrollsACharacter", {}, {across(SB_LINERIGHT)}, none, item(0), item(0), Across{1, 0}},
        {"TheTrackRightOfTheThumbScrollsAViewLessACharacter", {}, {across(SB_PAGERIGHT), across(SB_PAGERIGHT)},
         none, item(0), item(0), Across{0, 2}},
        {"TheTrackLeftOfTheThumbScrollsBack", {}, {across(SB_PAGERIGHT), across(SB_LINERIGHT), across(SB_PAGELEFT)},
         none, item(0), item(0), Across{1, 0}},
        // Four pages reach past three views; at the end the track has no room right of the thumb.
        {"AcrossToTheEndAndNoFurther", {},
         {across(SB_PAGERIGHT), across(SB_PAGERIGHT), across(SB_PAGERIGHT), across(SB_PAGERIGHT), key(VK_RIGHT),
          across(SB_LINERIGHT)},
         none, item(0), item(0), Across{0, 0, true}},
        {"ScrollingAcrossLeavesTheRows", {selected(item(5))}, {key(VK_RIGHT)}, item(5), item(5), item(0),
         Across{1, 0}},
    };
    // An empty function means no filter; calling it below would throw.
    if (!offered) return cases;
    std::vector<ListCase> given;
    std::copy_if(cases.begin(), cases.end(), std::back_inserter(given), [&](const ListCase &c) {
        // One input that is not offered drops the whole case, since the remaining inputs would end
        // in a different state.
        return std::all_of(c.inputs.begin(), c.inputs.end(), offered);
    });
    return given;
}

// GoogleTest accepts only letters, digits and underscores here and needs each name to be unique,
// which binds the names in the table.
std::string listCaseName(const testing::TestParamInfo<ListCase> &info) { return info.param.name; }

// GoogleTest finds this by argument-dependent lookup, so it has to stay in ListCase's namespace.
void PrintTo(const ListCase &c, std::ostream *out) { *out << c.name; }

namespace {

// Keys and bar codes appear as numbers in a failure's trace: VK_DOWN reads "key 40".
std::string describe(const ListInput &input) {
    std::ostringstream out;
    switch (input.kind) {
    case Kind::Key: out << "key " << input.key; break;
    case Kind::Click: out << "click on row " << input.row; break;
    case Kind::DoubleClick: out << "double click on row " << input.row; break;
    case Kind::Wheel: out << "wheel " << input.notches; break;
    case Kind::Bar: out << (input.bar == WM_VSCROLL ? "vertical" : "horizontal") << " bar " << input.code; break;
    }
    return out.str();
}

// The step of one horizontal line, in pixels: the average character width of the font GetDC's
// context holds, and at least 1 so that a step is never zero.
int lineAcross(HWND list) {
    const HDC dc = GetDC(list);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    ReleaseDC(list, dc);
    return std::max(1, static_cast<int>(tm.tmAveCharWidth));
}

}  // namespace

TEST_P(ListBoxBehaviour, EndsAsTheListSays) {
    const ListCase &c = GetParam();
    std::unique_ptr<ListBoxDriver> driver = makeListBoxDriver();

    const HWND list = driver->make(itemCount);
    ASSERT_NE(list, 0);
    driver->settle();
    int viewWidth = platform::ListBoxView::of(list)->viewWidth();
    SendMessage(list, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(extentInViews * viewWidth), 0);
    driver->settle();

    // Counted after the extent is set, because a horizontal scroll bar can take height from the
    // rows.
    const int rows = platform::ListBoxView::of(list)->visibleRows();
    // click(3) needs a fourth row to land on.
    ASSERT_GE(rows, 4) << "the list shows too few rows for the table";
    for (const ListSetup &step : c.setup)
        SendMessage(list, step.message, static_cast<WPARAM>(step.index.at(rows)), 0);
    driver->settle();
    // Discards what the setup messages caused, so the counts below cover the inputs alone.
    driver->takeNotifications();

    for (const ListInput &input : c.inputs) {
        SCOPED_TRACE(describe(input));
        driver->perform(input);
        // Each input must be fully handled before the next, which starts from the state it leaves.
        driver->settle();
    }

    const std::optional<platform::ListBoxView> view = platform::ListBoxView::of(list);
    ASSERT_TRUE(view);
    viewWidth = view->viewWidth();
    const int line = lineAcross(list);
    // A page across keeps one character of the old view in sight, but is never shorter than a
    // line.
    const int page = std::max(line, viewWidth - line);
    const int most = view->maxHorizontalOffset();
    // With a view of 100, a character of 8 and a limit of 300, two pages give 184, while four
    // would give 368 and stop at 300.
    const int offset = c.offset.end ? most : std::min(most, c.offset.lines * line + c.offset.pages * page);
    SCOPED_TRACE(testing::Message() << rows << " rows shown, " << viewWidth << " pixels across, a character "
                                    << line << ", at most " << most << " across");

    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), c.selection.at(rows)) << "the selection";
    EXPECT_EQ(SendMessage(list, LB_GETCARETINDEX, 0, 0), c.caret.at(rows)) << "the caret";
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), c.top.at(rows)) << "the top index";
    EXPECT_EQ(view->horizontalOffset(), offset) << "the horizontal offset";
    int changes = 0, doubleClicks = 0;
    // Other notification codes are ignored, so a list may send more than these two.
    for (WORD code : driver->takeNotifications()) {
        if (code == LBN_SELCHANGE) ++changes;
        if (code == LBN_DBLCLK) ++doubleClicks;
    }
    EXPECT_EQ(changes, c.selectionChanges) << "LBN_SELCHANGE heard";
    EXPECT_EQ(doubleClicks, c.doubleClicks) << "LBN_DBLCLK heard";
}

}  // namespace testing_support
