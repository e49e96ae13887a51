#include "compare_fixture.h"

namespace testing_support {

CompareTest::CompareTest() {
    host.addListBox(beforeId);
    host.addListBox(afterId);
    host.addListBox(diffsId);
}

std::vector<std::string> CompareTest::texts(int listId) const {
    std::vector<std::string> result;
    const LRESULT count = SendDlgItemMessage(window(), listId, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char buffer[300];
        SendDlgItemMessage(window(), listId, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        result.emplace_back(buffer);
    }
    return result;
}

std::vector<std::string> CompareTest::itemsWithData(int listId) const {
    std::vector<std::string> result = texts(listId);
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] += "=" + std::to_string(SendDlgItemMessage(window(), listId, LB_GETITEMDATA,
                                                              static_cast<WPARAM>(i), 0));
    return result;
}

}  // namespace testing_support
