#include "controls/listbox_columns.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {

// Far beyond any extent a list scrolls across; an item of endless tabs and
// text stops there instead of overflowing.
constexpr long long farRight = std::numeric_limits<int>::max() / 2;

}  // namespace

std::vector<ItemColumn> itemColumns(std::string_view item, const ListBoxState &state, int baseUnitX,
                                    const TextWidth &textWidth) {
    if (!state.useTabStops) return {ItemColumn{item, 0}};
    std::vector<ItemColumn> columns;
    int x = 0;
    for (;;) {
        const std::size_t tab = item.find('\t');
        const std::string_view piece = item.substr(0, tab);
        columns.push_back(ItemColumn{piece, x});
        if (tab == std::string_view::npos) break;
        const long long end = std::min(farRight, static_cast<long long>(x) + textWidth(piece));
        x = nextTabPosition(state, static_cast<int>(end), baseUnitX);
        item.remove_prefix(tab + 1);
    }
    return columns;
}

}  // namespace platform
