#include "controls/listbox_columns.h"

#include <algorithm>
#include <limits>

#include "support/shown_text.h"

namespace platform {

namespace {

// Far beyond any extent a list scrolls across; an item of endless tabs
// stops there instead of overflowing.
constexpr long long farRight = std::numeric_limits<int>::max() / 2;

// Where a column's text may be cut: after each character, each byte that is
// no UTF-8 and each escape its owner wrote, so that a cut splits none.
std::vector<std::size_t> cutPoints(std::string_view text) {
    std::vector<std::size_t> points;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t escape = columnEscapeAt(text, at);
        at += escape != 0 ? escape : unitAt(text, at).bytes.size();
        points.push_back(at);
    }
    return points;
}

// The longest start of `text` that leaves room for the mark in `room`
// pixels; a longer text is never narrower, so the cut is found by halves.
std::string_view fitted(std::string_view text, int room, const ColumnMeasure &measure) {
    const std::vector<std::size_t> points = cutPoints(text);
    const long long fits = static_cast<long long>(room) - measure.markWidth;
    std::size_t low = 0;                  // the first `low` points fit
    std::size_t high = points.size() - 1; // the whole text does not
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (measure.width(text.substr(0, points[middle - 1])) <= fits)
            low = middle;
        else
            high = middle - 1;
    }
    return text.substr(0, low == 0 ? 0 : points[low - 1]);
}

}  // namespace

std::vector<ItemColumn> itemColumns(std::string_view item, const ListBoxView &list, int baseUnitX,
                                    const ColumnMeasure &measure) {
    if (!list.useTabStops()) return {ItemColumn{item, 0, false}};
    std::vector<ItemColumn> columns;
    int x = 0;
    for (;;) {
        const std::size_t tab = item.find('\t');
        const std::string_view piece = item.substr(0, tab);
        if (tab == std::string_view::npos) {
            columns.push_back(ItemColumn{piece, x, false});
            break;
        }
        const long long from = std::min(farRight, static_cast<long long>(x) + std::max(0, measure.gap));
        const int next = list.nextTabPosition(static_cast<int>(from), baseUnitX);
        const int room = static_cast<int>(std::max(0LL, static_cast<long long>(next) - from));
        if (!piece.empty() && measure.width(piece) > room)
            columns.push_back(ItemColumn{fitted(piece, room, measure), x, true});
        else
            columns.push_back(ItemColumn{piece, x, false});
        x = next;
        item.remove_prefix(tab + 1);
    }
    return columns;
}

}  // namespace platform
