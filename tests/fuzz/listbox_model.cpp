/*
 * Models a list box in plain containers: items with text and a 32-bit value, one selection, and a
 * queue of notification codes. Edits keep the selection on the item it was on, and calls answer
 * with an index, a count, a length or an error value. Keyboard input goes through userSelect(),
 * which can queue a selection change, while the direct selection calls queue nothing. The queue
 * grows until takeNotifications() empties it.
 */
#include "listbox_model.h"

#include <algorithm>

namespace fuzzing {

namespace {

constexpr int lbnErrSpace = 0xFFFE;  // LBN_ERRSPACE as the 16-bit code the parent sees
constexpr int lbnSelChange = 1;

// Folds ASCII letters only; other bytes, UTF-8 ones included, compare as they are.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// An empty prefix matches every item.
bool beginsWith(const std::string &text, const std::string &prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[i]) != lower(prefix[i])) return false;
    return true;
}

}  // namespace

int compareFolded(const std::string &a, const std::string &b) {
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // Unsigned, so bytes from 0x80 up sort after ASCII. Folding to lower case also puts "_"
        // (0x5F) before "A", which compares as 0x61.
        const auto ca = static_cast<unsigned char>(lower(a[i]));
        const auto cb = static_cast<unsigned char>(lower(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Equal neighbours count as ordered. A sorted list can still fail this, since insert() and
// appendEqual() place text without looking at the order.
bool ListBoxModel::inOrder() const {
    for (std::size_t i = 1; i < items_.size(); ++i)
        if (compareFolded(items_[i - 1].text, items_[i].text) > 0) return false;
    return true;
}

// `chosen` matters only when the list is sorted but its items are out of order: then the caller
// supplies the position. `placed` turns false only if that position is outside 0 to count(), and
// nothing is inserted.
int ListBoxModel::add(const std::string &text, int chosen, bool &placed) {
    placed = true;
    if (count() >= maxItems) {
        notifications_.push_back(lbnErrSpace);
        return errSpace;
    }
    int at = count();
    // With "a", "B", "b", "c", adding "B" starts at 4, steps over "c" and stops at 3, after both
    // equals.
    if (sorted_ && inOrder()) {
        // After every item that compares equal or less.
        while (at > 0 && compareFolded(items_[static_cast<std::size_t>(at - 1)].text, text) > 0) --at;
    } else if (sorted_) {
        placed = chosen >= 0 && chosen <= count();
        if (!placed) return err;
        at = chosen;
    }
    items_.insert(items_.begin() + at, Item{text, 0});
    // The selected item moved down: with 2 selected, an insert at 2 makes it 3.
    if (selection_ >= at) ++selection_;
    return at;
}

int ListBoxModel::insert(int index, const std::string &text) {
    // Checked before the space, so a bad index on a full list queues no notification.
    if (index < -1 || index > count()) return err;
    if (count() >= maxItems) {
        notifications_.push_back(lbnErrSpace);
        return errSpace;
    }
    const int at = index == -1 ? count() : index;
    items_.insert(items_.begin() + at, Item{text, 0});
    if (selection_ >= at) ++selection_;
    return at;
}

// The maximum is not checked here, and `count` must not be negative because it becomes a size.
void ListBoxModel::appendEqual(const std::string &text, int count) {
    items_.insert(items_.end(), static_cast<std::size_t>(count), Item{text, 0});
}

int ListBoxModel::remove(int index) {
    if (!contains(index)) return err;
    items_.erase(items_.begin() + index);
    // Removing the selected item selects no neighbour in its place.
    if (selection_ == index)
        selection_ = err;
    else if (selection_ > index)
        --selection_;
    return count();
}

// Notifications already queued survive this.
void ListBoxModel::reset() {
    items_.clear();
    selection_ = err;
}

int ListBoxModel::getText(int index, std::string &out) const {
    if (!contains(index)) return err;
    out = items_[static_cast<std::size_t>(index)].text;
    return static_cast<int>(out.size());
}

int ListBoxModel::getTextLength(int index) const {
    return contains(index) ? static_cast<int>(items_[static_cast<std::size_t>(index)].text.size()) : err;
}

int ListBoxModel::setData(int index, std::uint32_t value) {
    if (!contains(index)) return err;
    items_[static_cast<std::size_t>(index)].data = value;
    return 0;
}

int ListBoxModel::getData(int index) const {
    // Read back as signed: a stored 0xFFFFFFFF returns -1.
    return contains(index) ? static_cast<std::int32_t>(items_[static_cast<std::size_t>(index)].data) : err;
}

int ListBoxModel::setSelection(int index) {
    // -1 clears the selection and still answers LB_ERR.
    selection_ = contains(index) ? index : err;
    return selection_;
}

// From the item after `start` to the end, then from the top up to `start`
// itself; every item from the top when `start` is no item.
int ListBoxModel::search(int start, const std::string &text, bool exact) const {
    // With five items, start 2 visits 3, 4, 0, 1, 2; start -1 leaves the second loop nothing to
    // do.
    if (!contains(start)) start = -1;
    const int n = count();
    for (int i = start + 1; i < n; ++i) {
        const std::string &item = items_[static_cast<std::size_t>(i)].text;
        if (exact ? compareFolded(item, text) == 0 : beginsWith(item, text)) return i;
    }
    for (int i = 0; i <= start; ++i) {
        const std::string &item = items_[static_cast<std::size_t>(i)].text;
        if (exact ? compareFolded(item, text) == 0 : beginsWith(item, text)) return i;
    }
    return err;
}

int ListBoxModel::selectString(int start, const std::string &prefix) {
    const int found = search(start, prefix, false);
    if (found == err) return err;  // the selection stays
    selection_ = found;
    return found;
}

int ListBoxModel::findString(int start, const std::string &prefix) const { return search(start, prefix, false); }

int ListBoxModel::findExact(int start, const std::string &text) const { return search(start, text, true); }

void ListBoxModel::userSelect(int index) {
    // std::clamp needs a low bound no greater than the high one, which an empty list would break.
    if (items_.empty()) return;
    index = std::clamp(index, 0, count() - 1);
    const bool moved = index != selection_;
    selection_ = index;
    if (moved && notify_) notifications_.push_back(lbnSelChange);
}

void ListBoxModel::key(int virtualKey, int rows) {
    // A page keeps one row in common: 10 rows move by 9, so page down from 3 asks for 12, and
    // userSelect() clamps that to the last item of a shorter list.
    const int page = std::max(1, rows - 1);
    const int from = selection_;
    switch (virtualKey) {
    case 0x26: userSelect(from < 0 ? 0 : from - 1); break;     // up
    case 0x28: userSelect(from < 0 ? 0 : from + 1); break;     // down
    case 0x21: userSelect(from < 0 ? 0 : from - page); break;  // page up
    case 0x22: userSelect(from < 0 ? 0 : from + page); break;  // page down
    case 0x24: userSelect(0); break;                           // home
    case 0x23: userSelect(count() - 1); break;                 // end
    default: break;
    }
}

void ListBoxModel::character(unsigned character) {
    if (character < 0x20 || character > 0x7E) return;
    // Starting after the selection makes a repeated letter cycle through its matches; a sole match
    // finds itself again and notifies nothing.
    const int found = search(selection_, std::string(1, static_cast<char>(character)), false);
    if (found != err) userSelect(found);
}

std::vector<int> ListBoxModel::takeNotifications() {
    std::vector<int> taken;
    taken.swap(notifications_);
    return taken;
}

}  // namespace fuzzing
