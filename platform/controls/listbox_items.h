// The items of a list box: texts with a 32-bit datum each, kept in the order
// the list box gives them.  Searches compare without regard to case; while
// the items are in sorted order (they always are in a sorted list box) the
// searches use it, and give the same answers a walk through every item would.
// Each item keeps the first sixteen bytes of its text folded, which settle
// most comparisons without the texts.  A search of the sorted items starts
// where the last one ended: a pass that looks up the items of another sorted
// list in turn finds each in a few steps.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/text.h"

namespace platform {

class ListBoxItems {
public:
    struct Item {
        std::string text;
        std::uint32_t data = 0;
        FoldedPrefix key;  // the first folded bytes of the text
    };

    int size() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    bool contains(int index) const { return index >= 0 && index < size(); }
    const Item &operator[](int index) const { return items_[static_cast<std::size_t>(index)]; }
    void setData(int index, std::uint32_t data) { items_[static_cast<std::size_t>(index)].data = data; }

    // Inserts after every item that compares equal or less; returns the index.
    int insertSorted(std::string text);
    // Inserts at `index` (the end when it is -1 or past the end); returns the index.
    int insertAt(int index, std::string text);
    void erase(int index);
    void clear();

    // The first item after `start` whose text begins with `prefix` (or
    // equals `text`), going on from the top to `start` itself; the whole
    // list from the top when `start` is not an item.  -1 when none.
    int findPrefix(int start, std::string_view prefix) const;
    int findExact(int start, std::string_view text) const;

    bool inSortedOrder() const { return descents_ == 0; }

    // Changes with every item added or removed (texts change no other way),
    // so a presentation may keep what it measured of them until it does.
    std::uint64_t revision() const { return revision_; }

private:
    // First of the matches in [first, last) after `start`, else the first of them.
    static int pickAfter(int start, int first, int last);
    // The first item that does not compare below `text` (whose folded
    // prefix is `key`), in sorted items, looked for from the last search's
    // answer outwards.
    std::vector<Item>::const_iterator lowerBound(std::string_view text, const FoldedPrefix &key) const;
    // Whether items `index` and `index + 1` both exist and are out of order.
    bool descentAt(int index) const;

    std::vector<Item> items_;
    // Neighbours out of order.  A count, not a flag, so that the list is
    // known to be sorted again once the item that broke the order goes.
    int descents_ = 0;
    // Where the last search ended; only a guess: any value gives the same answers.
    mutable std::size_t searchHint_ = 0;
    std::uint64_t revision_ = 0;
};

}  // namespace platform
