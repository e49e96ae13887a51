// Module snapshots on a module table of the test's own.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

#include "compare.h"
#include "compare_fixture.h"
#include "controls/listbox.h"

namespace {

using testing_support::afterId;
using testing_support::beforeId;
using testing_support::diffsId;
using testing_support::ModuleRecord;

// Each test sets a module table, lets FillModuleList write it to one list and reads that list
// back. The helper itemsWithData gives an item as text=data, so one comparison covers the order,
// the texts and the counts.
class Snapshot : public testing_support::CompareTest {};

TEST_F(Snapshot, ComesOutSortedEachWithItsOwnCount) {
    // Enumerated out of order, with a prefix trap: USER32 before USER.
    setModules({{"USER32", 0x30, 4, "/lib/user32.so"},
                 {"KERNEL", 0x10, 9, "/lib/kernel.so"},
                 {"user", 0x20, 2, "/lib/user.so"},
                 {"GDI", 0x40, 65535, "/lib/gdi.so"}});
    FillModuleList(window(), beforeId);
    // Case must not decide the order: by plain bytes "USER32" would come before "user". 65535 is
    // the largest count a 16-bit word holds, and a sign-extended one would read -1 here.
    EXPECT_EQ(itemsWithData(beforeId),
              (std::vector<std::string>{"GDI=65535", "KERNEL=9", "user=2", "USER32=4"}));
}

// The lists break their items at tabs: a name is written as a column.
TEST_F(Snapshot, ANameIsWrittenWithItsTabsAndBackslashesEscaped) {
    setModules({{"tab\there", 0x10, 1, "/t.so"}, {"back\\sl", 0x20, 2, "/b.so"}, {"a\\tb", 0x30, 3, "/a.so"}});
    FillModuleList(window(), beforeId);
    // The first name holds a real tab, the third a backslash followed by the letter t. Doubling
    // the backslash keeps the two apart: the tab becomes \t, the other name a\\tb.
    EXPECT_EQ(itemsWithData(beforeId), (std::vector<std::string>{"a\\\\tb=3", "back\\\\sl=2", "tab\\there=1"}));
}

TEST_F(Snapshot, ASecondSnapshotReplacesTheFirst) {
    setModules({{"A", 1, 1, "/a.so"}, {"B", 2, 1, "/b.so"}});
    FillModuleList(window(), afterId);
    // B stays with a new count, A goes and C comes, so a leftover A, a second B or the old count
    // of 1 would each show.
    setModules({{"B", 2, 3, "/b.so"}, {"C", 3, 1, "/c.so"}});
    FillModuleList(window(), afterId);
    EXPECT_EQ(itemsWithData(afterId), (std::vector<std::string>{"B=3", "C=1"}));
}

TEST_F(Snapshot, LeavesTheOtherListsAsTheyWere) {
    SendDlgItemMessage(window(), beforeId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("OLD"));
    SendDlgItemMessage(window(), diffsId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("line"));
    setModules({{"NEW", 1, 1, "/new.so"}});
    FillModuleList(window(), afterId);
    EXPECT_EQ(texts(beforeId), (std::vector<std::string>{"OLD"}));
    EXPECT_EQ(texts(diffsId), (std::vector<std::string>{"line"}));
    EXPECT_EQ(texts(afterId), (std::vector<std::string>{"NEW"}));
}

TEST_F(Snapshot, NoModulesLeaveTheListEmpty) {
    // The planted item makes the empty result mean something: the list has to be cleared even when
    // there is nothing to put in.
    SendDlgItemMessage(window(), beforeId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("OLD"));
    FillModuleList(window(), beforeId);
    EXPECT_TRUE(texts(beforeId).empty());
}

// A list that refuses one name, to see what a refused add costs.
std::vector<std::pair<WPARAM, LPARAM>> dataSet;
// Answers for the refused name before the real list box procedure sees it, so nothing is stored.
// All other messages pass through, with each LB_SETITEMDATA noted on its way.
LRESULT CALLBACK RefusingListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == LB_ADDSTRING && std::strcmp(reinterpret_cast<const char *>(lParam), "REFUSED") == 0)
        return LB_ERRSPACE;
    if (message == LB_SETITEMDATA) dataSet.emplace_back(wParam, lParam);
    return platform::ListBoxWndProc(hwnd, message, wParam, lParam);
}

TEST_F(Snapshot, ARefusedModuleIsLostAloneAndTheRestFollow) {
    WNDCLASS wc{};
    wc.lpfnWndProc = RefusingListProc;
    wc.lpszClassName = "RefusingList";
    ASSERT_NE(RegisterClass(&wc), 0);
    const int refusingId = 120;
    ASSERT_NE(CreateWindow("RefusingList", "", WS_CHILD | WS_VISIBLE | LBS_SORT, 0, 0, 100, 100, window(),
                           static_cast<HMENU>(refusingId), 0, nullptr),
              0);
    // The refused module stands second, so Z and M show that filling goes on after it. All counts
    // differ, so a count that slipped to a neighbour, such as Z=6, would be seen.
    setModules({{"A", 1, 5, "/a.so"}, {"REFUSED", 2, 6, "/r.so"}, {"Z", 3, 7, "/z.so"}, {"M", 4, 8, "/m.so"}});
    dataSet.clear();
    FillModuleList(window(), refusingId);
    EXPECT_EQ(itemsWithData(refusingId), (std::vector<std::string>{"A=5", "M=8", "Z=7"}));
    EXPECT_EQ(dataSet.size(), 3u);  // no item data for the refused one
}

}  // namespace
