/*
 * Stores list box texts in one buffer and searches them without regard to case. Insertions and
 * removals keep a count of out-of-order neighbours, and that count decides how a search runs: by
 * bisection while it is zero, by a circular walk otherwise. Both ways try the items after the
 * start first and the start itself last. Code that moves stored texts must keep the entries'
 * offsets in step.
 */
#include "controls/listbox_items.h"

#include <algorithm>

#include "support/galloping_search.h"
#include "support/text.h"

namespace platform {

namespace {

// A text to look for, with its key found once.
struct Wanted {
    std::string_view text;
    FoldedPrefix key;
};

}  // namespace

ListBoxItems::Entry ListBoxItems::store(std::string_view text) {
    // The offset must be read before the text is appended: with 5 bytes stored, "ab" gets offset 5
    // and the buffer grows to 8.
    Entry entry{texts_.size(), text.size(), foldedPrefix(text), 0};
    texts_.append(text);
    texts_.push_back('\0');
    return entry;
}

bool ListBoxItems::before(const Entry &a, const Entry &b) const {
    return compareNoCase(a.key, textOf(a), b.key, textOf(b)) < 0;
}

std::size_t ListBoxItems::upperBound(const Entry &entry) const {
    const auto at = std::upper_bound(entries_.begin(), entries_.end(), entry,
                                     [this](const Entry &a, const Entry &b) { return before(a, b); });
    return static_cast<std::size_t>(at - entries_.begin());
}

int ListBoxItems::insertSorted(std::string_view text) {
    // Bisection needs order; once it is lost, the item goes to the end.
    if (!inSortedOrder()) return insertAt(-1, text);
    ++revision_;
    const Entry entry = store(text);
    // Module lists arrive in order: most items belong at the end.
    if (entries_.empty() || !before(entry, entries_.back())) {
        entries_.push_back(entry);
        return size() - 1;
    }
    // Placed after its equals and before the first greater item, so no descent arises and the
    // count stays 0.
    const std::size_t index = upperBound(entry);
    entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(index), entry);
    return static_cast<int>(index);
}

int ListBoxItems::insertAt(int index, std::string_view text) {
    if (index < 0 || index > size()) index = size();
    ++revision_;
    descents_ -= descentAt(index - 1);  // the pair the new item comes between
    entries_.insert(entries_.begin() + index, store(text));
    // One pair became two. Putting c between b and a, the old pair b, a took 1 off; b, c adds 0
    // and c, a adds 1.
    descents_ += descentAt(index - 1) + descentAt(index);
    return index;
}

void ListBoxItems::erase(int index) {
    if (!contains(index)) return;
    ++revision_;
    descents_ -= descentAt(index - 1) + descentAt(index);
    unused_ += entries_[static_cast<std::size_t>(index)].length + 1;
    entries_.erase(entries_.begin() + index);
    descents_ += descentAt(index - 1);
    // Runs after the entry has gone, so its text is not copied. A 100-byte buffer is rewritten at
    // 51 unused bytes, not at 50.
    if (2 * unused_ > texts_.size()) compact();
}

void ListBoxItems::clear() {
    entries_.clear();
    texts_.clear();
    unused_ = 0;
    descents_ = 0;
    ++revision_;
}

void ListBoxItems::compact() {
    std::string kept;
    kept.reserve(texts_.size() - unused_);
    for (Entry &entry : entries_) {
        const std::size_t offset = kept.size();
        kept.append(textOf(entry));
        kept.push_back('\0');
        // Changed only after `textOf` has read the old buffer through it; the swap then makes the
        // new offsets true.
        entry.offset = offset;
    }
    texts_.swap(kept);
    unused_ = 0;
}

bool ListBoxItems::descentAt(int index) const {
    return index >= 0 && index + 1 < size() &&
           before(entries_[static_cast<std::size_t>(index + 1)], entries_[static_cast<std::size_t>(index)]);
}

int ListBoxItems::pickAfter(int start, int first, int last) {
    if (first >= last) return -1;
    // With matches 4 to 6, a start of 5 gives 6, and a start of 6 finds none left and wraps to 4.
    const int after = std::max(first, start + 1);
    return after < last ? after : first;
}

std::size_t ListBoxItems::lowerBound(std::string_view text, const FoldedPrefix &key) const {
    searchHint_ = gallopingLowerBound(entries_.size(), searchHint_, [&](std::size_t i) {
        const Entry &entry = entries_[i];
        return compareNoCase(entry.key, textOf(entry), key, text) < 0;
    });
    return searchHint_;
}

int ListBoxItems::findPrefix(int start, std::string_view prefix) const {
    if (!contains(start)) start = -1;
    if (inSortedOrder()) {
        // Items that begin with the prefix lie together, from the first that
        // does not compare below it.
        const std::size_t first = lowerBound(prefix, foldedPrefix(prefix));
        const auto last =
            std::partition_point(entries_.begin() + static_cast<std::ptrdiff_t>(first), entries_.end(),
                                 [&](const Entry &entry) { return startsWithNoCase(textOf(entry), prefix); });
        return pickAfter(start, static_cast<int>(first), static_cast<int>(last - entries_.begin()));
    }
    const int n = size();
    for (int step = 1; step <= n; ++step) {
        // From item 2 of 4 this visits 3, 0, 1 and 2; from -1 it begins at 0. An empty list never
        // enters the loop, so there is no division by zero.
        const int i = (start + step) % n;
        if (startsWithNoCase((*this)[i].text, prefix)) return i;
    }
    return -1;
}

int ListBoxItems::findExact(int start, std::string_view text) const {
    if (!contains(start)) start = -1;
    if (inSortedOrder()) {
        const Wanted wanted{text, foldedPrefix(text)};
        const auto wantedBelow = [this](const Wanted &w, const Entry &entry) {
            return compareNoCase(w.key, w.text, entry.key, textOf(entry)) < 0;
        };
        const std::size_t first = lowerBound(text, wanted.key);
        // The bound is the first item not below the text, which may still be above it; then
        // nothing matches.
        if (first == entries_.size() || wantedBelow(wanted, entries_[first])) return -1;
        const int firstIndex = static_cast<int>(first);
        // Most searches start from the top: the end of the matches is then not needed.
        if (start < firstIndex) return firstIndex;
        const auto last =
            std::upper_bound(entries_.begin() + static_cast<std::ptrdiff_t>(first), entries_.end(), wanted, wantedBelow);
        return pickAfter(start, firstIndex, static_cast<int>(last - entries_.begin()));
    }
    const int n = size();
    for (int step = 1; step <= n; ++step) {
        const int i = (start + step) % n;
        if (equalNoCase((*this)[i].text, text)) return i;
    }
    return -1;
}

}  // namespace platform
