// The items of a list box: texts with a 32-bit datum each, kept in the order
// the list box gives them.  Searches compare without regard to case; while
// the items are in sorted order (they always are in a sorted list box) the
// searches use it, and give the same answers a walk through every item would.
// Each item keeps the first sixteen bytes of its text folded, which settle
// most comparisons without the texts.  A search of the sorted items starts
// where the last one ended: a pass that looks up the items of another sorted
// list in turn finds each in a few steps.
//
// The texts lie back to back in one buffer, each with a NUL after it, so
// adding an item allocates nothing once the buffer has grown, and emptying
// the list keeps the buffer for the next fill.  A removed item's bytes are
// reclaimed when more than half of the buffer is unused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/text.h"

namespace platform {

class ListBoxItems {
public:
    // An item as the list holds it.  The text is valid, with a NUL after it,
    // until the list next changes.
    struct Item {
        std::string_view text;
        std::uint32_t data = 0;
    };

    int size() const { return static_cast<int>(entries_.size()); }
    bool empty() const { return entries_.empty(); }
    bool contains(int index) const { return index >= 0 && index < size(); }
    Item operator[](int index) const {
        const Entry &entry = entries_[static_cast<std::size_t>(index)];
        return {textOf(entry), entry.data};
    }
    void setData(int index, std::uint32_t data) { entries_[static_cast<std::size_t>(index)].data = data; }

    // Inserts after every item that compares equal or less; returns the index.
    int insertSorted(std::string_view text);
    // Inserts at `index` (the end when it is -1 or past the end); returns the index.
    int insertAt(int index, std::string_view text);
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
    struct Entry {
        std::size_t offset = 0;  // of the text in texts_
        std::size_t length = 0;
        FoldedPrefix key;  // the first folded bytes of the text
        std::uint32_t data = 0;
    };

    std::string_view textOf(const Entry &entry) const { return {texts_.data() + entry.offset, entry.length}; }
    // A new item's entry, its text stored at the end of texts_.
    Entry store(std::string_view text);
    bool before(const Entry &a, const Entry &b) const;
    // The text past every text that compares equal or less, among sorted items.
    std::size_t upperBound(const Entry &entry) const;
    // The first item that does not compare below `text` (whose folded
    // prefix is `key`), in sorted items, looked for from the last search's
    // answer outwards.
    std::size_t lowerBound(std::string_view text, const FoldedPrefix &key) const;
    // First of the matches in [first, last) after `start`, else the first of them.
    static int pickAfter(int start, int first, int last);
    // Whether items `index` and `index + 1` both exist and are out of order.
    bool descentAt(int index) const;
    // Writes the texts of the items afresh, in order, without the unused bytes.
    void compact();

    std::vector<Entry> entries_;
    std::string texts_;
    std::size_t unused_ = 0;  // bytes of texts_ that no item holds
    // Neighbours out of order.  A count, not a flag, so that the list is
    // known to be sorted again once the item that broke the order goes.
    int descents_ = 0;
    std::uint64_t revision_ = 0;
    // Where the last search ended; only a guess: any value gives the same answers.
    mutable std::size_t searchHint_ = 0;
};

}  // namespace platform
