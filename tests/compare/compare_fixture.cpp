/*
 * Gives each compare test three list boxes on a host window and reads their items back as strings
 * for comparison.
 */
#include "compare_fixture.h"

#include "list_contents.h"

namespace testing_support {

CompareTest::CompareTest() {
    host.addListBox(beforeId);
    host.addListBox(afterId);
    host.addListBox(diffsId);
}

std::vector<std::string> CompareTest::texts(int listId) const { return listTexts(window(), listId); }

std::vector<std::string> CompareTest::itemsWithData(int listId) const { return listItemsWithData(window(), listId); }

}  // namespace testing_support
