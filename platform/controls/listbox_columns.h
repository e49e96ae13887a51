// A list box item as every presentation lays it out: with LBS_USETABSTOPS
// its text breaks at each tab into columns, each starting at the list's
// next tab stop after the text before it.  The presentation measures the
// pieces in its own font; the stops are the list's, in dialog units.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "controls/listbox.h"

namespace platform {

struct ItemColumn {
    std::string_view text;  // the item's bytes between two tabs, as stored: escaping is the presentation's
    int x = 0;              // pixels from where the item's text starts
};

// Pixels that a piece of an item takes as the presentation shows it.
using TextWidth = std::function<int(std::string_view text)>;

// The columns of `item` in a list with `state`'s tab stops, whose dialog
// base unit across is `baseUnitX` pixels.  Without LBS_USETABSTOPS the
// item is one column, its tabs shown as any other control character.
std::vector<ItemColumn> itemColumns(std::string_view item, const ListBoxState &state, int baseUnitX,
                                    const TextWidth &textWidth);

}  // namespace platform
