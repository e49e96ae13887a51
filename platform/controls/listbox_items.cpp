#include "controls/listbox_items.h"

#include <algorithm>

#include "support/text.h"

namespace platform {

namespace {

// A text to look for, with its key found once.
struct Wanted {
    std::string_view text;
    FoldedPrefix key;
};

// Orders items against a text, either way round, for the binary searches.
struct TextOrder {
    bool operator()(const ListBoxItems::Item &item, const Wanted &w) const {
        return compareNoCase(item.key, item.text, w.key, w.text) < 0;
    }
    bool operator()(const Wanted &w, const ListBoxItems::Item &item) const {
        return compareNoCase(w.key, w.text, item.key, item.text) < 0;
    }
};

bool before(const ListBoxItems::Item &a, const ListBoxItems::Item &b) {
    return compareNoCase(a.key, a.text, b.key, b.text) < 0;
}

ListBoxItems::Item itemOf(std::string text) {
    ListBoxItems::Item item{std::move(text), 0, {}};
    item.key = foldedPrefix(item.text);
    return item;
}

}  // namespace

int ListBoxItems::insertSorted(std::string text) {
    if (!inSortedOrder()) return insertAt(-1, std::move(text));
    ++revision_;
    Item item = itemOf(std::move(text));
    // Module lists arrive in order: most items belong at the end.
    if (items_.empty() || !before(item, items_.back())) {
        items_.push_back(std::move(item));
        return size() - 1;
    }
    const auto at = std::upper_bound(items_.begin(), items_.end(), item, before);
    const auto index = static_cast<int>(at - items_.begin());
    items_.insert(at, std::move(item));
    return index;
}

int ListBoxItems::insertAt(int index, std::string text) {
    if (index < 0 || index > size()) index = size();
    ++revision_;
    descents_ -= descentAt(index - 1);  // the pair the new item comes between
    items_.insert(items_.begin() + index, itemOf(std::move(text)));
    descents_ += descentAt(index - 1) + descentAt(index);
    return index;
}

void ListBoxItems::erase(int index) {
    if (!contains(index)) return;
    ++revision_;
    descents_ -= descentAt(index - 1) + descentAt(index);
    items_.erase(items_.begin() + index);
    descents_ += descentAt(index - 1);
}

void ListBoxItems::clear() {
    items_.clear();
    descents_ = 0;
    ++revision_;
}

bool ListBoxItems::descentAt(int index) const {
    return index >= 0 && index + 1 < size() &&
           before(items_[static_cast<std::size_t>(index + 1)], items_[static_cast<std::size_t>(index)]);
}

int ListBoxItems::pickAfter(int start, int first, int last) {
    if (first >= last) return -1;
    const int after = std::max(first, start + 1);
    return after < last ? after : first;
}

std::vector<ListBoxItems::Item>::const_iterator ListBoxItems::lowerBound(std::string_view text, const FoldedPrefix &key) const {
    const Wanted wanted{text, key};
    const auto below = [&](std::size_t i) { return TextOrder{}(items_[i], wanted); };
    const std::size_t n = items_.size();
    const std::size_t hint = std::min(searchHint_, n);
    // Steps that double from the hint bound the answer to [low, high]; the
    // binary search then looks within.
    std::size_t low = 0, high = n;
    if (hint < n && below(hint)) {
        low = hint + 1;
        for (std::size_t step = 1; hint + step < n; step *= 2) {
            if (!below(hint + step)) {
                high = hint + step;
                break;
            }
            low = hint + step + 1;
        }
    } else {
        high = hint;
        for (std::size_t step = 1; step <= hint; step *= 2) {
            if (below(hint - step)) {
                low = hint - step + 1;
                break;
            }
            high = hint - step;
        }
    }
    const auto first = std::lower_bound(items_.begin() + static_cast<std::ptrdiff_t>(low),
                                        items_.begin() + static_cast<std::ptrdiff_t>(high), wanted, TextOrder{});
    searchHint_ = static_cast<std::size_t>(first - items_.begin());
    return first;
}

int ListBoxItems::findPrefix(int start, std::string_view prefix) const {
    if (!contains(start)) start = -1;
    if (inSortedOrder()) {
        // Items that begin with the prefix lie together, from the first that
        // does not compare below it.
        const auto first = lowerBound(prefix, foldedPrefix(prefix));
        const auto last = std::partition_point(first, items_.end(),
                                               [&](const Item &item) { return startsWithNoCase(item.text, prefix); });
        return pickAfter(start, static_cast<int>(first - items_.begin()), static_cast<int>(last - items_.begin()));
    }
    const int n = size();
    for (int step = 1; step <= n; ++step) {
        const int i = (start + step) % n;
        if (startsWithNoCase(items_[static_cast<std::size_t>(i)].text, prefix)) return i;
    }
    return -1;
}

int ListBoxItems::findExact(int start, std::string_view text) const {
    if (!contains(start)) start = -1;
    if (inSortedOrder()) {
        const Wanted wanted{text, foldedPrefix(text)};
        const auto first = lowerBound(text, wanted.key);
        if (first == items_.end() || TextOrder{}(wanted, *first)) return -1;
        const int firstIndex = static_cast<int>(first - items_.begin());
        // Most searches start from the top: the end of the matches is then not needed.
        if (start < firstIndex) return firstIndex;
        const auto last = std::upper_bound(first, items_.end(), wanted, TextOrder{});
        return pickAfter(start, firstIndex, static_cast<int>(last - items_.begin()));
    }
    const int n = size();
    for (int step = 1; step <= n; ++step) {
        const int i = (start + step) % n;
        if (equalNoCase(items_[static_cast<std::size_t>(i)].text, text)) return i;
    }
    return -1;
}

}  // namespace platform
