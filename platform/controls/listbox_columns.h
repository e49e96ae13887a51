// A list box item as every presentation lays it out: with LBS_USETABSTOPS
// its text breaks at each tab into columns, each starting at one of the
// list's tab stops.  The presentation measures the pieces in its own font;
// the stops are the list's, in dialog units.
//
// A column keeps its stop whatever the text before it holds: it starts at
// the first stop more than a gap past the start of the column before it,
// and a text too wide for the room that leaves is cut, with a mark after
// it, so that the gap stays.  The owner of the list escapes a tab or a
// backslash inside a column (support/shown_text.h, columnEscapeAt), and a
// cut never splits such an escape, a character or any escape the
// presentation shows.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "controls/listbox.h"

namespace platform {

struct ItemColumn {
    std::string_view text;  // the item's bytes between two tabs, as stored: escaping is the presentation's
    int x = 0;              // pixels from where the item's text starts
    bool cut = false;       // `text` is the start that fits: the presentation draws its mark after it
};

// Pixels that a piece of an item takes as the presentation shows it.
using TextWidth = std::function<int(std::string_view text)>;

// How the presentation measures: a piece's width, the pixels kept clear
// before the next column, and the width of the mark after a cut text.
struct ColumnMeasure {
    TextWidth width;
    int gap = 0;
    int markWidth = 0;
};

// The columns of `item` in `list`, at its tab stops, whose dialog base unit
// across is `baseUnitX` pixels.  Without LBS_USETABSTOPS the item is one
// column, its tabs shown as any other control character.  The last column
// is never cut.
std::vector<ItemColumn> itemColumns(std::string_view item, const ListBoxView &list, int baseUnitX,
                                    const ColumnMeasure &measure);

}  // namespace platform
