// The list box's messages, played as rows of steps against one list.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "controls/listbox.h"
#include "host_window.h"
#include "sized_font.h"

namespace {

using testing_support::HostWindow;

// Sends list box messages to a control in a HostWindow and checks the answers, the state seen
// through ListBoxView and the notifications the parent got. The first part is a table: builder
// functions make Steps, a Case groups them under a style, and play() runs each case on a new list.
// A list's state carries over from step to step, so the order within a case matters. The later
// tests drive their lists directly, and two of them use seeded random operations, one against a
// vector kept alongside and one against a walk through the items.
constexpr int listId = 103;

// One message with the answer it must give. The text normally goes in with the message; for
// LB_GETTEXT it is what must come out, and play() then takes the expected length from it and looks
// at the expected result only to see whether it is LB_ERR.
struct Step {
    UINT message;
    int wParam;
    std::string text;     // the text sent, or the text expected back (LB_GETTEXT)
    LPARAM value;         // the datum sent with LB_SETITEMDATA
    LRESULT expected;
    const char *note;
};

// The index is where the item must land. In a sorted list that need not be the end: "Alpha" added
// after "beta" expects 0.
Step add(std::string text, LRESULT index) { return {LB_ADDSTRING, 0, std::move(text), 0, index, "add"}; }
// The search begins at the item after the start and wraps, so the start itself is tried last. In
// a1, a2, a3, b1 a search for "a" from 2 tries b1 first and then finds item 0; a start of -1
// begins at item 0.
Step select(int start, std::string text, LRESULT index) {
    return {LB_SELECTSTRING, start, std::move(text), 0, index, "select"};
}
Step findExact(int start, std::string text, LRESULT index) {
    return {LB_FINDSTRINGEXACT, start, std::move(text), 0, index, "find exact"};
}
Step setData(int index, LPARAM value, LRESULT result = LB_OKAY) {
    return {LB_SETITEMDATA, index, "", value, result, "set data"};
}
Step getData(int index, LRESULT value) { return {LB_GETITEMDATA, index, "", 0, value, "get data"}; }
// The expected result stays 0 and is not compared: the length that LB_GETTEXT returns is checked
// against the text's own.
Step getText(int index, std::string text) {
    return {LB_GETTEXT, index, std::move(text), 0, 0, "get text"};
}
// LB_ERR as the expected result makes play() check the return value alone and skip the buffer.
Step getTextFails(int index) { return {LB_GETTEXT, index, "", 0, LB_ERR, "get text fails"}; }
// The result is given apart from the index because they differ even in a call that works: -1
// clears the selection and still returns LB_ERR.
Step setSelection(int index, LRESULT result) { return {LB_SETCURSEL, index, "", 0, result, "set selection"}; }
Step selection(LRESULT index) { return {LB_GETCURSEL, 0, "", 0, index, "selection"}; }
Step count(LRESULT n) { return {LB_GETCOUNT, 0, "", 0, n, "count"}; }
Step reset() { return {LB_RESETCONTENT, 0, "", 0, 0, "reset"}; }
// At a position, which does not sort, even in a sorted list.
Step insert(int at, std::string text, LRESULT index) { return {LB_INSERTSTRING, at, std::move(text), 0, index, "insert"}; }
// LB_DELETESTRING answers with the number of items left, not with an index.
Step remove(int index, LRESULT left) { return {LB_DELETESTRING, index, "", 0, left, "delete"}; }
Step find(int start, std::string text, LRESULT index) { return {LB_FINDSTRING, start, std::move(text), 0, index, "find"}; }

struct Case {
    const char *name;
    DWORD style;
    std::vector<Step> steps;
};

constexpr DWORD sorted = LBS_NOTIFY | LBS_SORT | LBS_HASSTRINGS;
// Without LBS_SORT, LB_ADDSTRING puts the item at the end, so the indexes follow the order of
// adding.
constexpr DWORD unsorted = LBS_NOTIFY | LBS_HASSTRINGS;

// Equal texts keep the order they were added in: "Alpha", "alpha" and "ALPHA" end up at 0, 1 and
// 2, each new one after its equals. A search whose start is out of range begins at the top, as the
// exact search from 5 in a list of one item shows. Inserts at a position can break the sorted
// order; the searches must then still find each item, and a reset brings sorting back.
const std::vector<Case> cases = {
    {"sorted insertion ignores case and returns where the item went", sorted,
     {add("beta", 0), add("Alpha", 0), add("gamma", 2), add("alpha", 1), add("ALPHA", 2), count(5),
      getText(0, "Alpha"), getText(1, "alpha"), getText(2, "ALPHA"), getText(3, "beta"), getText(4, "gamma")}},
    {"bytes past ASCII sort after the letters", sorted,
     {add("\xC3\xA9t\xC3\xA9", 0), add("zeta", 0), getText(1, "\xC3\xA9t\xC3\xA9")}},
    {"prefix search tries item 1 first and item 0 last", sorted,
     {add("ABC", 0), add("ABCD", 1), select(0, "abc", 1), selection(1)}},
    {"prefix search falls back to item 0", sorted,
     {add("KERNEL", 0), add("USER", 1), add("GDI", 0), select(0, "gd", 0), selection(0)}},
    {"prefix search from a later item wraps to the top", sorted,
     {add("a1", 0), add("a2", 1), add("a3", 2), add("b1", 3), select(1, "A", 2), select(2, "a", 0),
      select(-1, "a", 0), select(3, "b", 3)}},
    {"a failed search leaves the selection", sorted,
     {add("one", 0), add("two", 1), setSelection(1, 1), select(0, "three", LB_ERR), selection(1),
      select(0, "onex", LB_ERR), selection(1)}},
    {"exact search wants the whole text and selects nothing", sorted,
     {add("ABCD", 0), add("abc", 0), add("ab", 0), findExact(-1, "ABC", 1), findExact(-1, "a", LB_ERR),
      findExact(-1, "abcde", LB_ERR), selection(LB_ERR)}},
    {"exact search with duplicates finds the first after the start", sorted,
     {add("dup", 0), add("DUP", 1), add("other", 2), findExact(-1, "Dup", 0), findExact(0, "dup", 1),
      findExact(1, "dup", 0)}},
    {"item data stay with their item when others are inserted", sorted,
     {add("m", 0), setData(0, 7), add("a", 0), add("z", 2), setData(0, 0x12345678), getData(1, 7),
      getData(0, 0x12345678), getData(2, 0)}},
    {"indexes out of range are errors", sorted,
     {add("x", 0), getTextFails(1), getTextFails(-1), getData(1, LB_ERR), getData(-1, LB_ERR),
      setData(1, 5, LB_ERR), setSelection(1, LB_ERR), selection(LB_ERR), findExact(5, "x", 0)}},
    {"LB_SETCURSEL with -1 clears the selection", sorted,
     {add("x", 0), setSelection(0, 0), selection(0), setSelection(-1, LB_ERR), selection(LB_ERR)}},
    {"reset empties the list and the selection", sorted,
     {add("a", 0), add("b", 1), setSelection(1, 1), reset(), count(0), selection(LB_ERR), getTextFails(0),
      add("c", 0)}},
    {"a sorted list emptied after an insert out of order sorts again", sorted,
     {add("b", 0), insert(0, "z", 0), reset(), add("m", 0), add("c", 0), add("x", 2), getText(0, "c"),
      getText(1, "m"), getText(2, "x"), find(-1, "c", 0)}},
    {"an insert out of order after an item that sorts later is found", sorted,
     {add("m", 0), insert(1, "a", 1), find(-1, "a", 1), findExact(-1, "A", 1), find(-1, "m", 0)}},
    {"removing an item between two out of order leaves them found", sorted,
     {add("b", 0), insert(1, "z", 1), insert(2, "a", 2), remove(1, 2), getText(1, "a"), find(-1, "a", 1),
      findExact(-1, "a", 1), find(-1, "b", 0)}},
    {"insertion before the selection moves it along", sorted,
     {add("m", 0), setSelection(0, 0), add("a", 0), selection(1)}},
    {"an unsorted list keeps the order of adding", unsorted,
     {add("zeta", 0), add("alpha", 1), add("Mid", 2), select(0, "a", 1), select(1, "z", 0), findExact(-1, "mid", 2)}},
};

// Runs the steps in order on a list of its own. A step that does not give its result is reported
// and the next one still runs, so one wrong index early in a case can bring a string of failures
// after it; the first is the one to look at.
void play(HostWindow &host, const Case &c) {
    const HWND list = host.addListBox(listId, c.style);
    ASSERT_NE(list, 0);
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step &step = c.steps[i];
        SCOPED_TRACE(testing::Message() << "step " << i << " (" << step.note << " " << step.text << ")");
        // A start or index of -1 becomes all ones here, whatever the width of WPARAM, and the list
        // box has to read it back as -1.
        const WPARAM wParam = static_cast<WPARAM>(step.wParam);
        if (step.message == LB_GETTEXT) {
            // The buffer limits the table: a text expected back can have at most 63 bytes, with
            // one for the terminator.
            char buffer[64];
            // With no zero in the buffer beforehand, a terminator found right after the text must
            // have been written by the message.
            std::fill(std::begin(buffer), std::end(buffer), 'X');
            const LRESULT length = SendDlgItemMessage(host.handle(), listId, LB_GETTEXT, wParam,
                                                      reinterpret_cast<LPARAM>(buffer));
            if (step.expected == LB_ERR) {
                EXPECT_EQ(length, LB_ERR);
                continue;
            }
            EXPECT_EQ(length, static_cast<LRESULT>(step.text.size()));
            EXPECT_EQ(std::string(buffer), step.text);
            EXPECT_EQ(buffer[step.text.size()], '\0');
            continue;
        }
        // A step without text sends 0 and not a pointer to an empty string, so this table cannot
        // add an empty item. The test with random inserts adds one at its end.
        const LPARAM lParam = step.message == LB_SETITEMDATA ? step.value
                              : step.text.empty()            ? 0
                                                             : reinterpret_cast<LPARAM>(step.text.c_str());
        EXPECT_EQ(SendDlgItemMessage(host.handle(), listId, step.message, wParam, lParam), step.expected);
    }
    // The steps find the list by its id in the shared host. One left behind would have the same id
    // as the next case's list and could take its messages.
    DestroyWindow(list);
}

TEST(ListBox, MessagesGiveTheirResults) {
    HostWindow host;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        play(host, c);
    }
}

TEST(ListBox, RefusesTheItemAfter32767) {
    HostWindow host;
    const HWND list = host.addListBox(listId);
    char name[16];
    // The digits are padded to five so that the texts sort as their numbers do and each new item
    // goes to the end, at index i. Unpadded, "m10" would sort before "m2" and the returned indexes
    // would no longer follow the loop.
    for (int i = 0; i < platform::listBoxMaxItems; ++i) {
        std::snprintf(name, sizeof name, "m%05d", i);
        ASSERT_EQ(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name)), i);
    }
    // Emptied here so that the first notification read below comes from a refused item and not
    // from the filling.
    host.clearNotifications();
    EXPECT_TRUE(host.presentation().notices().empty());
    // Both ways of putting an item in are refused, and the two refusals in a row are what lets the
    // check below tell one notice from one per refusal.
    EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a")), LB_ERRSPACE);
    EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("a")), LB_ERRSPACE);
    EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 32767);
    ASSERT_FALSE(host.notifications().empty());
    EXPECT_EQ(host.notifications().front().code, static_cast<WORD>(LBN_ERRSPACE));
    // The user is told once that lines are left out, not at each refusal.
    EXPECT_EQ(host.presentation().notices(),
              (std::vector<std::string>{"A list holds at most 32,767 lines: the lines past them are left out."}));
    // The last index still answers through a 16-bit WPARAM.
    char text[16];
    // The answer is the length of "m32766", six bytes, without the terminator.
    EXPECT_EQ(SendMessage(list, LB_GETTEXT, 32766, reinterpret_cast<LPARAM>(text)), 6);
    EXPECT_STREQ(text, "m32766");
    // The capital M shows that the exact search ignores case in a full list too, and the start of
    // -1 that it reaches the last item from the top.
    EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("M32766")),
              32766);
    // Room again after one goes.
    EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 0, 0), 32766);
    // "a" sorts before the remaining "m" texts, so the freed room is taken at index 0 and not at
    // the end.
    EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a")), 0);
}

// Texts share one buffer that removals leave holes in and that is written
// afresh once half of it is holes: every item keeps its own text and datum
// through inserts, removals and resets, against a plain copy of the list.
TEST(ListBox, EveryItemKeepsItsTextThroughInsertsAndRemovals) {
    HostWindow host;
    const HWND list = host.addListBox(listId, LBS_HASSTRINGS);
    // The seed is fixed, and this generator gives the same numbers everywhere, so a round named in
    // a failure does the same thing when the test runs again.
    std::mt19937 random(2026);
    std::vector<std::pair<std::string, int>> model;
    // Reads the whole list back after each round, so damage to an item that the round did not
    // touch shows as well. A failed ASSERT leaves only this lambda: the rounds go on, and the
    // first failure reported is the telling one.
    const auto check = [&](int round) {
        ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), static_cast<LRESULT>(model.size())) << round;
        for (std::size_t i = 0; i < model.size(); ++i) {
            // The buffer holds the text, its terminator and one byte more. Filled with '#', it
            // compares equal only if the message wrote the terminator too, which matters most for
            // an empty text.
            std::vector<char> buffer(model[i].first.size() + 2, '#');
            const auto index = static_cast<WPARAM>(i);
            ASSERT_EQ(SendMessage(list, LB_GETTEXTLEN, index, 0), static_cast<LRESULT>(model[i].first.size()));
            ASSERT_EQ(SendMessage(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(buffer.data())),
                      static_cast<LRESULT>(model[i].first.size()));
            ASSERT_STREQ(buffer.data(), model[i].first.c_str()) << "round " << round << " item " << i;
            ASSERT_EQ(SendMessage(list, LB_GETITEMDATA, index, 0), model[i].second);
        }
    };
    for (int round = 0; round < 400; ++round) {
        // Draws 0 to 4 insert and 5 to 8 remove, so the list tends to grow slowly. A 9 resets it,
        // but only in a round divisible by seven; in other rounds it changes nothing and the list
        // is just checked again. An empty list gets an insert whatever was drawn, since there is
        // nothing to remove.
        const int choice = static_cast<int>(random() % 10);
        if (choice < 5 || model.empty()) {
            // Lengths from none to past a folded prefix's sixteen bytes.
            const std::string text = std::to_string(round) + std::string(random() % 40, static_cast<char>('a' + round % 26));
            // One place more than there are items, because an insert may also go after the last:
            // three items give 0 to 3.
            const int at = model.empty() ? 0 : static_cast<int>(random() % (model.size() + 1));
            ASSERT_EQ(SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text.c_str())), at);
            // The round number serves as the datum. It differs for each insert, so a datum that
            // strayed to another item cannot match by chance.
            SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), round);
            model.insert(model.begin() + at, {text, round});
        } else if (choice < 9) {
            const int at = static_cast<int>(random() % model.size());
            ASSERT_EQ(SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(at), 0),
                      static_cast<LRESULT>(model.size() - 1));
            model.erase(model.begin() + at);
        } else if (round % 7 == 0) {
            SendMessage(list, LB_RESETCONTENT, 0, 0);
            model.clear();
        }
        check(round);
    }
    // An empty text is an item like the others: it counts, and it reads back with length 0. The
    // list has no LBS_SORT, so it goes to the end, where the model puts it too.
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(""));
    model.push_back({"", 0});
    check(400);
}

TEST(ListBox, KeepsTabStopsAndExtentForThePresentation) {
    HostWindow host;
    const HWND list = host.addListBox(listId);
    const short stops[4] = {56, 80, 104, 112};
    EXPECT_TRUE(SendMessage(list, LB_SETTABSTOPS, 4, reinterpret_cast<LPARAM>(stops)));
    SendMessage(list, LB_SETHORIZONTALEXTENT, 2368, 0);
    const std::optional<platform::ListBoxView> view = platform::ListBoxView::of(list);
    ASSERT_TRUE(view);
    EXPECT_EQ(SendMessage(list, LB_GETHORIZONTALEXTENT, 0, 0), 2368);
    // Dialog units to pixels at a base unit of 8: two pixels a unit.
    std::vector<int> positions;
    // Each answer is the next starting point, so a stop has to lie strictly right of the position
    // given or the loop would not end. 56 units make 112 pixels, 80 make 160, 104 make 208 and 112
    // make 224, where it stops.
    for (int x = 0; x < 224;) positions.push_back(x = view->nextTabPosition(x, 8));
    EXPECT_EQ(positions, (std::vector<int>{112, 160, 208, 224}));
    // The last two stops are 8 units apart, which is 16 pixels, and 224 and 16 give 240.
    EXPECT_EQ(view->nextTabPosition(224, 8), 240);  // past the last: its spacing goes on
}

TEST(ListBox, UserClicksAndKeysMoveTheSelectionAndNotify) {
    HostWindow host;
    const HWND list = host.addListBox(listId);  // 64 pixels high: four rows of 16
    for (const char *name : {"a", "b", "c", "d", "e", "f"})
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));

    // With the top item at 0, y 40 divided by 16 gives row 2, so item 2. The click also brings the
    // focus, which is checked next.
    SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 40));  // third row
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(GetFocus(), list);
    SendMessage(list, WM_KEYDOWN, VK_END, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 5);
    // Item 5 is last of the four rows shown: 5 less 4 plus 1 is 2.
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 2);  // scrolled so the last row shows
    // A character selects the next item that begins with it, ignoring case. Item 1 lies above the
    // top item 2, so the list also scrolls up, and the click further down relies on that.
    SendMessage(list, WM_CHAR, 'B', 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);

    int selectionChanges = 0;
    for (const auto &n : host.notifications())
        if (n.id == listId && n.code == LBN_SELCHANGE) ++selectionChanges;
    // One each for the click, End and the character: each of them moved the selection to another
    // item.
    EXPECT_EQ(selectionChanges, 3);

    // A click on the row already selected (the top one now) changes nothing and says nothing.
    host.clearNotifications();
    // The click below lands in the first row shown. It tests a click on the selected item only
    // while that item, 1, is the top one.
    ASSERT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 1);
    SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(10, 8));
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    for (const auto &n : host.notifications()) EXPECT_NE(n.code, LBN_SELCHANGE);
}

// Clicks and keys in a list scrolled down: a click picks the row where it
// lands, whatever the list's font, and Page Up goes back by the rows shown.
TEST(ListBox, AClickInAScrolledListPicksTheRowItLandsOn) {
    struct Row {
        const char *name;
        bool oddFont;  // rows of 15 pixels instead of 16
    };
    for (const Row &row : {Row{"the system font", false}, Row{"a font of 15 pixels", true}}) {
        SCOPED_TRACE(row.name);
        // The row height comes from the presentation's font, so the odd font is chosen by giving
        // the host another presentation before the list is made.
        HostWindow host = row.oddFont ? HostWindow(std::make_unique<testing_support::SizedFontPresentation>())
                                      : HostWindow();
        const int itemHeight = row.oddFont ? 15 : 16;
        // The height is given in rows of the font in use, so four rows show in both runs and the
        // expected indexes are the same.
        const HWND list = host.addListBox(listId, LBS_NOTIFY | LBS_SORT | LBS_NOINTEGRALHEIGHT, 4 * itemHeight);
        for (char c = 'a'; c <= 'l'; ++c) {
            const char text[2] = {c, '\0'};
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
        ASSERT_EQ(SendMessage(list, LB_SETTOPINDEX, 5, 0), LB_OKAY);
        // The third row shown, one pixel into it and at its last pixel.
        for (const int y : {2 * itemHeight + 1, 3 * itemHeight - 1}) {
            // Top item 5 and row 2 give item 7. With rows of 15 the points are y 31 and 44; a list
            // that divided by 16 would put y 31 in row 1 and pick item 6.
            SendMessage(list, WM_LBUTTONDOWN, 0, MAKELPARAM(10, y));
            EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 7) << "y " << y;
        }
        // End selects item 11, the last of twelve, and gives Page Up a known place to start from.
        SendMessage(list, WM_KEYDOWN, VK_END, 0);
        SendMessage(list, WM_KEYDOWN, VK_PRIOR, 0);
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 11 - 3) << "a page is the rows shown less one";
        // Pages of three go from 8 to 5, to 2 and then to 0: the last one has fewer than three
        // items left and stops at the first.
        SendMessage(list, WM_KEYDOWN, VK_PRIOR, 0);
        SendMessage(list, WM_KEYDOWN, VK_PRIOR, 0);
        SendMessage(list, WM_KEYDOWN, VK_PRIOR, 0);
        EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
    }
}

// Emptied and filled again, a list shows its first rows.
TEST(ListBox, AResetListShowsItsFirstRowsWhenFilledAgain) {
    HostWindow host;
    const HWND list = host.addListBox(listId);
    // The first round scrolls the list down and resets it, and the second only fills it. A top
    // index or selection that outlived the reset would show in the checks after the loop.
    for (int round = 0; round < 2; ++round) {
        for (char c = 'a'; c <= 'l'; ++c) {
            const char text[2] = {c, '\0'};
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        }
        if (round == 0) {
            // Selecting the last item is what scrolls the list. The check after it makes sure
            // there is a scroll position for the reset to drop.
            SendMessage(list, LB_SETCURSEL, 11, 0);
            ASSERT_GT(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
            SendMessage(list, LB_RESETCONTENT, 0, 0);
        }
    }
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
}

TEST(ListBox, PagesByTheRowsThePresentationShows) {
    HostWindow host;
    const HWND list = host.addListBox(listId, LBS_NOTIFY | LBS_SORT, 160);  // ten rows of 16 by its height
    for (char c = 'a'; c <= 't'; ++c) {
        const char text[2] = {c, '\0'};
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    }
    EXPECT_EQ(platform::visibleRows(list), 10);
    // The height is in the high word. 130 pixels hold eight whole rows, 128 pixels, and the 2 left
    // over do not count as a row.
    SendMessage(list, WM_SIZE, 0, MAKELPARAM(200, 130));  // border and scroll bar take the rest
    EXPECT_EQ(platform::visibleRows(list), 8);
    SendMessage(list, LB_SETCURSEL, 12, 0);
    // With eight rows shown, item 12 is in the last of them when the top is 12 less 8 plus 1,
    // which is 5.
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 5);  // the selection's row shows whole
    // A page is the eight rows less one: 12 and 7 give 19, which is also the last of the twenty
    // items.
    SendMessage(list, WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 19);
}

// The frames are reported one after another to the same list, and the height and rows are what
// must hold after the last. With no frames they are what the list has from its creation.
struct HeightRow {
    const char *name;
    DWORD style;
    int requested;            // pixels the list is created with
    std::vector<int> frames;  // each a WM_SIZE saying the frame and bars take this much of the current height
    int height;               // the list's height after them
    int rows;
};

// Rows of 16 pixels; the presentation's reports take the frame off the height the list has at that moment.
TEST(ListBox, WithoutNoIntegralHeightShowsWholeRowsOnly) {
    const DWORD plain = LBS_NOTIFY | LBS_SORT;
    // A height of 80 with a frame of 20 leaves 60, which holds three rows: 48 and 20 give 68. A
    // frame of 2 then leaves 78 of the 80 asked for, so four rows: 64 and 2 give 66. Fitting
    // starts from the requested height each time. Starting from the current 66, a frame of 20
    // would leave 46 and only two rows, and the list would shrink with each change.
    const std::vector<HeightRow> rows = {
        {"a partial last row is left out", plain, 72, {}, 64, 4},
        {"frame and bars leave room for fewer rows", plain, 80, {20}, 68, 3},
        {"a smaller frame gives the rows back", plain, 80, {20, 2}, 66, 4},
        {"frames coming and going never wear the list down", plain, 80, {2, 20, 2, 20, 2}, 66, 4},
        {"whole rows already", plain, 64, {}, 64, 4},
        {"less than one row keeps its height", plain, 10, {}, 10, 1},
        {"a frame leaving less than one row keeps the height", plain, 24, {10}, 24, 1},
        {"no integral height keeps the height given", plain | LBS_NOINTEGRALHEIGHT, 72, {}, 72, 4},
        {"no integral height keeps it with a frame too", plain | LBS_NOINTEGRALHEIGHT, 72, {20}, 72, 3},
    };
    for (const HeightRow &row : rows) {
        SCOPED_TRACE(row.name);
        HostWindow host;
        const HWND list = host.addListBox(listId, row.style, row.requested);
        int frame = 0;
        for (int f : row.frames) {
            frame = f;
            // Read again for each frame, because the report before may have changed the height.
            const int height = platform::windowOf(list)->rect.height;
            SendMessage(list, WM_SIZE, 0, MAKELPARAM(200, height - frame));
        }
        EXPECT_EQ(platform::windowOf(list)->rect.height, row.height);
        EXPECT_EQ(platform::visibleRows(list), row.rows);
        // Only a list with room for at least one row is fitted to whole rows. A height of 24 with
        // a frame of 10 leaves 14, so that case has no such sum to check. The frame used is the
        // last one reported.
        if ((row.style & LBS_NOINTEGRALHEIGHT) == 0 && row.requested - frame >= 16) {
            EXPECT_EQ(platform::ListBoxView::of(list)->viewHeight(), row.rows * 16)
                << "the part that shows rows holds them whole";
        }
        // Counts the moves the presentation was told of from creation on, so a height corrected
        // while the list was being made is included.
        const std::size_t moves = host.presentation().changes(platform::WindowChange::Moved);
        if (row.height != row.requested) {
            EXPECT_GT(moves, 0u) << "the presentation hears of the new height";
        }
        if (row.style & LBS_NOINTEGRALHEIGHT) {
            EXPECT_EQ(moves, 0u);
        }
    }
}

// The searches use the sorted order; they must answer as a walk would:
// from the item after the start to the end, then from the top.
TEST(ListBox, SortedSearchesAnswerAsAWalkThroughEveryItem) {
    HostWindow host;
    const HWND list = host.addListBox(listId);
    std::mt19937 random(1997);
    // Two letters in both cases give many duplicates and shared beginnings, where a search by
    // order can most easily stop at the wrong one of several equal items.
    const std::string letters = "aAbB";
    auto randomText = [&](std::size_t maxLength) {
        // The length can be 0. An empty prefix matches any item, so the first one tried is the
        // answer; an empty exact text matches only an empty item.
        std::string s(random() % (maxLength + 1), ' ');
        for (char &ch : s) ch = letters[random() % letters.size()];
        return s;
    };
    for (int round = 0; round < 40; ++round) {
        SendMessage(list, LB_RESETCONTENT, 0, 0);
        // This can be 0, so the searches are asked of an empty list too. The walk below then takes
        // no step, and its remainder by n is not reached.
        const int n = static_cast<int>(random() % 30);
        for (int i = 0; i < n; ++i) {
            const std::string text = randomText(4);
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        // The items are read back from the control, in the order it gave them. The walk therefore
        // judges the searches alone and not where the items were placed.
        std::vector<std::string> items;
        for (int i = 0; i < n; ++i) {
            char buffer[16];
            SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
            items.push_back(buffer);
        }
        auto fold = [](std::string s) {
            // The cast keeps bytes past ASCII from reaching tolower as negative numbers, for which
            // it is not defined.
            for (char &ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            return s;
        };
        for (int query = 0; query < 20; ++query) {
            const std::string text = randomText(3);
            // Gives -1 to n: the top, each item, and one index past the last, which is out of
            // range on purpose.
            const int start = static_cast<int>(random() % (n + 2)) - 1;
            int expectPrefix = LB_ERR, expectExact = LB_ERR;
            // A start that is no item counts as -1, so the walk begins at item 0.
            const int from = (start >= 0 && start < n) ? start : -1;
            for (int step = 1; step <= n; ++step) {
                // With five items and a start of 3 this visits 4, 0, 1, 2 and 3: the start comes
                // last, and no item is visited twice.
                const int i = (from + step) % n;
                // rfind limited to position 0 is a test for a prefix: it cannot match further
                // along the text.
                if (expectPrefix == LB_ERR && fold(items[i]).rfind(fold(text), 0) == 0) expectPrefix = i;
                if (expectExact == LB_ERR && fold(items[i]) == fold(text)) expectExact = i;
            }
            SCOPED_TRACE(testing::Message() << "round " << round << " start " << start << " text '" << text << "'");
            EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(start), reinterpret_cast<LPARAM>(text.c_str())),
                      expectPrefix);
            EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(start),
                                  reinterpret_cast<LPARAM>(text.c_str())),
                      expectExact);
        }
        // A pass over another sorted list: each item's own text in turn, up
        // the list and down again, then every other one.
        for (const int stride : {1, -1, 2}) {
            // In an empty list the downward pass starts at -1 and the upward ones at 0, and
            // neither enters the loop.
            const int first = stride > 0 ? 0 : n - 1;
            for (int i = first; i >= 0 && i < n; i += stride) {
                // The answer is the first of the items equal to this one, which need not be the
                // item itself. The search for it needs no bound, as it stops at i at the latest.
                int expect = 0;
                while (fold(items[expect]) != fold(items[i])) ++expect;
                SCOPED_TRACE(testing::Message() << "round " << round << " item " << i << " stride " << stride);
                EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(items[i].c_str())),
                          expect);
            }
        }
    }
}

}  // namespace

namespace {

using testing_support::HostWindow;

// Each coordinate is packed into 16 bits, so a y of -5 arrives as a bit pattern the list has to
// read as signed.
LRESULT itemFromPoint(HWND list, int x, int y) { return SendMessage(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(x, y)); }

// Returns the rectangle and passes the message's own answer out through the pointer. The sides
// start at -1, which no row here has, so a refused index shows by all four being left as they
// were.
RECT itemRect(HWND list, int index, LRESULT *result) {
    RECT rect{-1, -1, -1, -1};
    *result = SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
    return rect;
}

// The item numbers match the indexes only in a list without LBS_SORT, as the callers make it.
// Sorted, "item10" would come before "item2".
void fill(HWND list, int count) {
    for (int i = 0; i < count; ++i) {
        const std::string text = "item" + std::to_string(i);
        SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
}

}  // namespace

// Where each row lies and which item a point is on, in a list of four rows
// of 16 pixels, 232 across, scrolled down two.
TEST(ListBox, SaysWhereItsItemsLieAndWhichItemAPointIsOn) {
    HostWindow host;
    const HWND list = host.addListBox(listId, LBS_NOTIFY | LBS_HASSTRINGS);
    fill(list, 10);
    ASSERT_EQ(SendMessage(list, LB_SETTOPINDEX, 2, 0), LB_OKAY);
    EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 16);

    struct RectRow {
        int index;
        LRESULT result;
        RECT rect;
    };
    // A row's top is its distance from the top item times 16. With item 2 on top, item 3 starts at
    // 16, item 1 lies above the view at -16 and item 6 just below it at 64. Items out of view
    // still have a rectangle; only an index that is no item, such as 10 of ten, is refused.
    for (const RectRow &row : {RectRow{3, LB_OKAY, {0, 16, 232, 32}}, RectRow{1, LB_OKAY, {0, -16, 232, 0}},
                               RectRow{6, LB_OKAY, {0, 64, 232, 80}}, RectRow{10, LB_ERR, {-1, -1, -1, -1}},
                               RectRow{-1, LB_ERR, {-1, -1, -1, -1}}}) {
        SCOPED_TRACE(row.index);
        LRESULT result = 0;
        const RECT rect = itemRect(list, row.index, &result);
        EXPECT_EQ(result, row.result);
        // RECT has no comparison of its own, and as vectors the four sides are also printed when
        // they differ.
        EXPECT_EQ((std::vector<int>{rect.left, rect.top, rect.right, rect.bottom}),
                  (std::vector<int>{row.rect.left, row.rect.top, row.rect.right, row.rect.bottom}));
    }

    struct PointRow {
        const char *what;
        int x, y;
        int index;
        bool outside;
    };
    // y 20 is in row 1, so item 3. y 70 would be row 4, but the answer stays with the last row
    // shown, item 5, and is marked as outside. y -5 gives the row above the top, item 1. An x of
    // 240 is past the 232 pixels across, yet the row still decides the item.
    for (const PointRow &row : {PointRow{"on the second row", 10, 20, 3, false},
                                PointRow{"at the last pixel of the last row", 231, 63, 5, false},
                                PointRow{"below the rows: the last row's item", 10, 70, 5, true},
                                PointRow{"above them: the item above", 10, -5, 1, true},
                                PointRow{"right of them", 240, 20, 3, true}}) {
        SCOPED_TRACE(row.what);
        // The low word holds the item and the high word is 1 when the point is outside.
        EXPECT_EQ(itemFromPoint(list, row.x, row.y), MAKELONG(row.index, row.outside ? 1 : 0));
    }
    // Item 8 may be the top one although only two items are left to show. y 40 is then in row 2,
    // where item 10 would be, and the last item answers instead.
    SendMessage(list, LB_SETTOPINDEX, 8, 0);
    EXPECT_EQ(itemFromPoint(list, 10, 40), MAKELONG(9, 1)) << "past the last item: the last";
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(itemFromPoint(list, 10, 8), LB_ERR) << "no item to be near";
}

// The caret is the item the keys move from and the focus frame marks: the
// one selected last, one the program set, or the top one while there is
// none.  LB_SETCARETINDEX scrolls it into view, whole or, when asked, in part.
TEST(ListBox, TheCaretFollowsTheSelectionAndScrollsIntoViewWholeOrInPart) {
    HostWindow host;
    const HWND list = host.addListBox(listId, LBS_NOTIFY | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, 72);  // 4 rows and a half
    EXPECT_EQ(SendMessage(list, LB_GETCARETINDEX, 0, 0), 0) << "an empty list";
    fill(list, 10);
    SendMessage(list, LB_SETTOPINDEX, 3, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCARETINDEX, 0, 0), 3) << "none yet: the top item";

    EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 5, 0), 5);
    EXPECT_EQ(SendMessage(list, LB_GETCARETINDEX, 0, 0), 5);
    EXPECT_EQ(SendMessage(list, LB_GETANCHORINDEX, 0, 0), 5) << "the anchor is where the selection was made";
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 3) << "5 shows already";

    // Item 7 lies on the half row below the four whole ones.
    EXPECT_EQ(SendMessage(list, LB_SETCARETINDEX, 7, MAKELPARAM(TRUE, 0)), LB_OKAY);
    // The top item is 3, so the four whole rows show items 3 to 6 and the half row shows 7.
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 3) << "in part is enough";
    // For 7 to be the last of four whole rows the top has to be 7 less 4 plus 1, which is 4.
    EXPECT_EQ(SendMessage(list, LB_SETCARETINDEX, 7, MAKELPARAM(FALSE, 0)), LB_OKAY);
    EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 4) << "whole";
    EXPECT_EQ(SendMessage(list, LB_GETCARETINDEX, 0, 0), 7);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 5) << "the selection stays";
    EXPECT_EQ(SendMessage(list, LB_SETCARETINDEX, 10, 0), LB_ERR);

    // Items going in and out before the marks move them along.
    SendMessage(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("first"));
    // The item inserted at 0 pushes all three marks on by one: the caret from 7 to 8, the
    // selection and the anchor from 5 to 6.
    EXPECT_EQ(SendMessage(list, LB_GETCARETINDEX, 0, 0), 8);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 6);
    EXPECT_EQ(SendMessage(list, LB_GETANCHORINDEX, 0, 0), 6);
    // This deletes the very item the caret is on, so it has no item to follow. The selection, at
    // 6, lies before it.
    SendMessage(list, LB_DELETESTRING, 8, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCARETINDEX, 0, 0), SendMessage(list, LB_GETTOPINDEX, 0, 0))
        << "the caret's item gone: the top item again";
    EXPECT_EQ(SendMessage(list, LB_SETANCHORINDEX, 2, 0), LB_OKAY);
    EXPECT_EQ(SendMessage(list, LB_GETANCHORINDEX, 0, 0), 2);
    EXPECT_EQ(SendMessage(list, LB_SETANCHORINDEX, 40, 0), LB_ERR);

    // The selection has to be cleared first. With item 6 still selected, Down would have a place
    // to move on from.
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    SendMessage(list, WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0) << "with the selection cleared, Down starts at the top";
}

// Across: a list with WS_HSCROLL scrolls as far as the extent the program
// set or its widest item, whichever is wider; one without does not scroll.
TEST(ListBox, ScrollsAcrossItsExtentOrItsWidestItem) {
    HostWindow host;
    const HWND list = host.addListBox(listId, LBS_HASSTRINGS | WS_HSCROLL);  // 232 pixels across
    const HWND plain = host.addListBox(listId + 1, LBS_HASSTRINGS);
    // Takes a new view for each question, so the answer reflects the messages sent just before.
    const auto most = [](HWND l) { return platform::ListBoxView::of(l)->maxHorizontalOffset(); };
    // Both lists get the same extent, so the difference in the next two checks comes from
    // WS_HSCROLL alone.
    for (const HWND l : {list, plain}) SendMessage(l, LB_SETHORIZONTALEXTENT, 400, 0);
    EXPECT_EQ(most(list), 400 - 232);
    EXPECT_EQ(most(plain), 0);

    const std::string wide(60, 'w');  // 480 pixels
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    // The item is wider than the extent of 400 and now sets the limit: 480 less 232 is 248.
    EXPECT_EQ(most(list), 480 - 232);
    SendMessage(list, WM_HSCROLL, SB_RIGHT, 0);
    EXPECT_EQ(platform::ListBoxView::of(list)->horizontalOffset(), 480 - 232);
    // With the widest item gone the extent counts again. The offset stood at 248 and is drawn back
    // to the new limit of 168.
    SendMessage(list, LB_DELETESTRING, 0, 0);
    EXPECT_EQ(platform::ListBoxView::of(list)->horizontalOffset(), 400 - 232) << "never past what is left";
    // An extent of 100 is narrower than the view, so nothing is left to scroll and the offset goes
    // to 0, not below it.
    SendMessage(list, LB_SETHORIZONTALEXTENT, 100, 0);
    EXPECT_EQ(platform::ListBoxView::of(list)->horizontalOffset(), 0);

    // The presentation says how wide the view is.
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    // The reported width of 200 replaces the 232 from the creation, and the limit grows to 280.
    SendMessage(list, WM_SIZE, 0, MAKELPARAM(200, 64));
    EXPECT_EQ(most(list), 480 - 200);
    // The thumb's position travels in the low word of lParam, in pixels.
    SendMessage(list, WM_HSCROLL, SB_THUMBTRACK, MAKELPARAM(120, 0));
    EXPECT_EQ(platform::ListBoxView::of(list)->horizontalOffset(), 120);
    // A position far past the end is held to the limit of 280.
    SendMessage(list, WM_HSCROLL, SB_THUMBPOSITION, MAKELPARAM(4000, 0));
    EXPECT_EQ(platform::ListBoxView::of(list)->horizontalOffset(), 480 - 200);
}
