// A list item broken at its tabs into columns at the list's tab stops, with
// the presentation's widths: a proportional font of the test's own and base
// units other than the system font's 8.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "controls/listbox.h"
#include "controls/listbox_columns.h"
#include "host_window.h"

namespace {

using testing_support::HostWindow;
using Columns = std::vector<std::pair<std::string, int>>;

// 'W' is 11 pixels, every other byte 5: a piece measured with its
// neighbours, or counted in characters, lands elsewhere.
int proportional(std::string_view text) {
    int width = 0;
    for (char c : text) width += c == 'W' ? 11 : 5;
    return width;
}

struct Row {
    const char *name;
    bool useTabStops;
    std::vector<short> stops;  // sent with LB_SETTABSTOPS; none: the default of every 32 units
    int baseUnitX;
    std::string item;
    Columns expected;
};

const std::vector<Row> rows = {
    // Stops of 20 and 40 units at 6 pixels a base unit are 30 and 60 pixels.
    {"a tab goes to the first stop after the text, not after the stop before", true, {20, 40}, 6,
     "abcdefg\tx\ty", {{"abcdefg", 0}, {"x", 60}, {"y", 90}}},  // past the last stop: on by its spacing
    {"text that ends on a stop goes on to the next", true, {20, 40}, 6, "abcdef\tz", {{"abcdef", 0}, {"z", 60}}},
    {"each piece is measured alone, in pixels", true, {20, 40}, 6, "WWW\tii", {{"WWW", 0}, {"ii", 60}}},
    // One stop: one every 13 units, each rounded down on its own (22, 45, not 44).
    {"each stop's pixels round down", true, {13}, 7, "a\tb\tc", {{"a", 0}, {"b", 22}, {"c", 45}}},
    {"no stops set: one every 32 units", true, {}, 10, "ab\t\tc", {{"ab", 0}, {"", 80}, {"c", 160}}},
    {"a tab at the end opens an empty column", true, {20, 40}, 6, "a\t", {{"a", 0}, {"", 30}}},
    {"no tabs: one column", true, {20, 40}, 6, "plain", {{"plain", 0}}},
    {"without LBS_USETABSTOPS the tabs stay in the one column", false, {20, 40}, 6, "a\tb", {{"a\tb", 0}}},
};

TEST(ListBoxColumns, TabsMoveEachPieceToTheNextStopAfterTheTextBeforeIt) {
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        HostWindow host;
        const HWND list = host.addListBox(103, LBS_HASSTRINGS | (row.useTabStops ? LBS_USETABSTOPS : 0));
        if (!row.stops.empty()) {
            ASSERT_TRUE(SendMessage(list, LB_SETTABSTOPS, static_cast<WPARAM>(row.stops.size()),
                                    reinterpret_cast<LPARAM>(row.stops.data())));
        }
        const platform::ListBoxState *state = platform::listBoxState(list);
        ASSERT_NE(state, nullptr);
        Columns columns;
        for (const platform::ItemColumn &column : platform::itemColumns(row.item, *state, row.baseUnitX, proportional))
            columns.emplace_back(std::string(column.text), column.x);
        EXPECT_EQ(columns, row.expected);
    }
}

// An item whose pieces measure as much as an int holds: the columns stay in
// order and nothing overflows (the sanitizer build would stop here).
TEST(ListBoxColumns, EndlessWidthsStopFarRightInsteadOfOverflowing) {
    HostWindow host;
    const HWND list = host.addListBox(103);
    const platform::ListBoxState *state = platform::listBoxState(list);
    ASSERT_NE(state, nullptr);
    const std::string item = "a\tb\tc\td";
    const auto columns = platform::itemColumns(item, *state, 8, [](std::string_view) { return INT_MAX; });
    ASSERT_EQ(columns.size(), 4u);
    for (std::size_t i = 1; i < columns.size(); ++i) {
        EXPECT_GE(columns[i].x, columns[i - 1].x) << i;
        EXPECT_GT(columns[i].x, 0) << i;
    }
}

}  // namespace
