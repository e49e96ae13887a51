#include "list_contents.h"

#include <algorithm>

namespace testing_support {

std::vector<std::string> listTexts(HWND window, int listId) {
    std::vector<std::string> texts;
    const LRESULT count = SendDlgItemMessage(window, listId, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendDlgItemMessage(window, listId, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        std::string text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
        SendDlgItemMessage(window, listId, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
        texts.push_back(std::move(text));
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
