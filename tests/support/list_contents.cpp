/*
 * Reads a list box through dialog item messages, in the list's own order; a count of zero or
 * LB_ERR gives an empty vector.
 */
#include "list_contents.h"

namespace testing_support {

std::vector<std::string> listTexts(HWND window, int listId) {
    std::vector<std::string> texts;
    const LRESULT count = SendDlgItemMessage(window, listId, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        // Texts must fit 299 characters plus the terminator.
        char buffer[300] = {};
        SendDlgItemMessage(window, listId, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        texts.emplace_back(buffer);
    }
    return texts;
}

// An item "abc" with data 7 becomes "abc=7".
std::vector<std::string> listItemsWithData(HWND window, int listId) {
    std::vector<std::string> items = listTexts(window, listId);
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i] += "=" + std::to_string(SendDlgItemMessage(window, listId, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
    return items;
}

}  // namespace testing_support
