// A list item broken at its tabs into columns at the list's tab stops, with
// the presentation's widths: a proportional font of the test's own and base
// units other than the system font's 8.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <ostream>
#include <string>
#include <vector>

#include "controls/listbox.h"
#include "controls/listbox_columns.h"
#include "host_window.h"

namespace {

using testing_support::HostWindow;

struct Shown {
    std::string text;
    int x;
    bool cut = false;
    bool operator==(const Shown &) const = default;
};
using Columns = std::vector<Shown>;

std::ostream &operator<<(std::ostream &out, const Shown &column) {
    return out << "{\"" << column.text << "\" at " << column.x << (column.cut ? ", cut" : "") << "}";
}

// 'W' is 11 pixels, every other byte 5: a piece measured with its
// neighbours, or counted in characters, lands elsewhere.
int proportional(std::string_view text) {
    int width = 0;
    for (char c : text) width += c == 'W' ? 11 : 5;
    return width;
}

// Four pixels kept clear before the next column, a mark of five.
const platform::ColumnMeasure measure{proportional, 4, 5};

struct Row {
    const char *name;
    bool useTabStops;
    std::vector<short> stops;  // sent with LB_SETTABSTOPS; none: the default of every 32 units
    int baseUnitX;
    std::string item;
    Columns expected;
};

const std::vector<Row> rows = {
    // Stops of 20 and 40 units at 6 pixels a base unit are 30 and 60 pixels,
    // then on by their spacing: 26 pixels of room before each, less the gap.
    {"a text past its stop is cut, and the next column keeps its stop", true, {20, 40}, 6,
     "abcdefg\tx\ty", {{"abcd", 0, true}, {"x", 30}, {"y", 60}}},
    {"a text that ends on its stop is cut to leave the gap", true, {20, 40}, 6, "abcdef\tz",
     {{"abcd", 0, true}, {"z", 30}}},
    {"a text as wide as its room is whole", true, {20, 40}, 6, "aaaW\tz", {{"aaaW", 0}, {"z", 30}}},
    {"a pixel wider, it is cut where the mark fits", true, {20, 40}, 6, "aWW\tz", {{"aW", 0, true}, {"z", 30}}},
    {"each piece is measured alone, in pixels", true, {20, 40}, 6, "WWW\tii", {{"W", 0, true}, {"ii", 30}}},
    {"a cut splits no escape of the owner's", true, {20, 40}, 6, "aaa\\tb\tz", {{"aaa", 0, true}, {"z", 30}}},
    {"nor a character", true, {20, 40}, 6, "aaa\xC3\xA9" "b\tz", {{"aaa", 0, true}, {"z", 30}}},
    {"a column goes to the first stop more than a gap past the one before", true, {2, 20}, 6, "a\tb",
     {{"a", 0}, {"b", 30}}},
    // Stops should come ascending; the list sorts them, so each column still starts at the next stop right.
    {"stops sent out of order are taken in order", true, {40, 20}, 6, "abcdefg\tx\ty",
     {{"abcd", 0, true}, {"x", 30}, {"y", 60}}},
    // One stop: one every 13 units, each rounded down on its own (22, 45, not 44).
    {"each stop's pixels round down", true, {13}, 7, "a\tb\tc", {{"a", 0}, {"b", 22}, {"c", 45}}},
    {"no stops set: one every 32 units", true, {}, 10, "ab\t\tc", {{"ab", 0}, {"", 80}, {"c", 160}}},
    {"a tab at the end opens an empty column", true, {20, 40}, 6, "a\t", {{"a", 0}, {"", 30}}},
    {"the last column is never cut", true, {20, 40}, 6, "a\tbcdefghijklmnop", {{"a", 0}, {"bcdefghijklmnop", 30}}},
    {"no tabs: one column", true, {20, 40}, 6, "plain", {{"plain", 0}}},
    {"without LBS_USETABSTOPS the tabs stay in the one column", false, {20, 40}, 6, "abcdefgh\tb",
     {{"abcdefgh\tb", 0}}},
};

TEST(ListBoxColumns, EachColumnKeepsItsStopAndATextTooWideIsCutBeforeTheGap) {
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        HostWindow host;
        const HWND list = host.addListBox(103, LBS_HASSTRINGS | (row.useTabStops ? LBS_USETABSTOPS : 0));
        if (!row.stops.empty()) {
            ASSERT_TRUE(SendMessage(list, LB_SETTABSTOPS, static_cast<WPARAM>(row.stops.size()),
                                    reinterpret_cast<LPARAM>(row.stops.data())));
        }
        const std::optional<platform::ListBoxView> view = platform::ListBoxView::of(list);
        ASSERT_TRUE(view);
        Columns columns;
        for (const platform::ItemColumn &column : platform::itemColumns(row.item, *view, row.baseUnitX, measure))
            columns.push_back(Shown{std::string(column.text), column.x, column.cut});
        EXPECT_EQ(columns, row.expected);
    }
}

// An item whose pieces measure as much as an int holds, with a mark as
// wide, or of endless tabs at the widest stops: the columns stay in order
// and nothing overflows (the sanitizer build would stop here).
TEST(ListBoxColumns, EndlessWidthsAndTabsStopFarRightInsteadOfOverflowing) {
    HostWindow host;
    const HWND list = host.addListBox(103);
    const std::optional<platform::ListBoxView> view = platform::ListBoxView::of(list);
    ASSERT_TRUE(view);
    const std::string item = "a\tb\tc\td";
    const platform::ColumnMeasure endless{[](std::string_view) { return INT_MAX; }, INT_MAX, INT_MAX};
    const auto columns = platform::itemColumns(item, *view, 8, endless);
    ASSERT_EQ(columns.size(), 4u);
    for (std::size_t i = 1; i < columns.size(); ++i) {
        EXPECT_GE(columns[i].x, columns[i - 1].x) << i;
        EXPECT_GT(columns[i].x, 0) << i;
    }

    const short widest = 0x7FFF;
    ASSERT_TRUE(SendMessage(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&widest)));
    const auto tabs = platform::itemColumns(std::string(100000, '\t'), *platform::ListBoxView::of(list), 8, measure);
    ASSERT_EQ(tabs.size(), 100001u);
    for (std::size_t i = 1; i < tabs.size(); ++i) ASSERT_GE(tabs[i].x, tabs[i - 1].x) << i;
}

}  // namespace
