#include "controls/listbox_items.h"

#include <algorithm>

#include "support/text.h"

namespace platform {

namespace {

bool lessNoCase(std::string_view a, std::string_view b) { return compareNoCase(a, b) < 0; }

// Orders items against a text, either way round, for the binary searches.
struct TextOrder {
    bool operator()(const ListBoxItems::Item &item, std::string_view text) const { return lessNoCase(item.text, text); }
    bool operator()(std::string_view text, const ListBoxItems::Item &item) const { return lessNoCase(text, item.text); }
};

}  // namespace

int ListBoxItems::insertSorted(std::string text) {
    if (!inSortedOrder()) return insertAt(-1, std::move(text));
    ++revision_;
    // Module lists arrive in order: most items belong at the end.
    if (items_.empty() || !lessNoCase(text, items_.back().text)) {
        items_.push_back(Item{std::move(text), 0});
        return size() - 1;
    }
    const auto at = std::upper_bound(items_.begin(), items_.end(), std::string_view(text), TextOrder{});
    const auto index = static_cast<int>(at - items_.begin());
    items_.insert(at, Item{std::move(text), 0});
    return index;
}

int ListBoxItems::insertAt(int index, std::string text) {
    if (index < 0 || index > size()) index = size();
    ++revision_;
    descents_ -= descentAt(index - 1);  // the pair the new item comes between
    items_.insert(items_.begin() + index, Item{std::move(text), 0});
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
           lessNoCase(items_[static_cast<std::size_t>(index + 1)].text, items_[static_cast<std::size_t>(index)].text);
}

int ListBoxItems::pickAfter(int start, int first, int last) {
    if (first >= last) return -1;
    const int after = std::max(first, start + 1);
    return after < last ? after : first;
}

int ListBoxItems::findPrefix(int start, std::string_view prefix) const {
    if (!contains(start)) start = -1;
    if (inSortedOrder()) {
        // Items that begin with the prefix lie together, from the first that
        // does not compare below it.
        const auto first = std::lower_bound(items_.begin(), items_.end(), prefix, TextOrder{});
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
        const auto [first, last] = std::equal_range(items_.begin(), items_.end(), text, TextOrder{});
        return pickAfter(start, static_cast<int>(first - items_.begin()), static_cast<int>(last - items_.begin()));
    }
    const int n = size();
    for (int step = 1; step <= n; ++step) {
        const int i = (start + step) % n;
        if (equalNoCase(items_[static_cast<std::size_t>(i)].text, text)) return i;
    }
    return -1;
}

}  // namespace platform
