// A plain list box, written from the list box rules alone, for the fuzzer
// to hold the real one against: a vector of items walked one by one, with
// no index, no binary search and no order flag.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fuzzing {

class ListBoxModel {
public:
    static constexpr int maxItems = 32767;
    static constexpr int err = -1;
    static constexpr int errSpace = -2;

    struct Item {
        std::string text;
        std::uint32_t data = 0;
    };

    ListBoxModel(bool sorted, bool notify) : sorted_(sorted), notify_(notify) {}

    // What LB_ADDSTRING must return.  Where the items are out of order (an
    // LB_INSERTSTRING put one there) the rules fix no place, so the caller
    // passes the place the list box chose and the model checks only that it
    // is a place at all; `placed` is set to false when it is not.
    int add(const std::string &text, int chosen, bool &placed);
    int insert(int index, const std::string &text);
    // `count` items of `text` after what the list holds, as many LB_ADDSTRING
    // calls of one text into an empty list place them.
    void appendEqual(const std::string &text, int count);
    int remove(int index);
    void reset();

    int getText(int index, std::string &out) const;
    int getTextLength(int index) const;
    int setData(int index, std::uint32_t value);
    int getData(int index) const;
    int setSelection(int index);
    int selection() const { return selection_; }
    int selectString(int start, const std::string &prefix);
    int findString(int start, const std::string &prefix) const;
    int findExact(int start, const std::string &text) const;

    // The user's keys and characters.
    void key(int virtualKey, int rows);
    void character(unsigned character);

    // Whether the items are in the order a sorted list keeps.
    bool inOrder() const;
    const std::vector<Item> &items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }

    // The notification codes the parent must have received since the last call.
    std::vector<int> takeNotifications();

private:
    bool contains(int index) const { return index >= 0 && index < count(); }
    int search(int start, const std::string &text, bool exact) const;
    void userSelect(int index);

    std::vector<Item> items_;
    int selection_ = err;
    bool sorted_;
    bool notify_;
    std::vector<int> notifications_;
};

// Case-blind order of two texts: ASCII letters as lower case, every other
// byte by its unsigned value, a text before any longer text it begins.
int compareFolded(const std::string &a, const std::string &b);

}  // namespace fuzzing
