// What a list box of a window holds, read back through its messages.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

std::vector<std::string> listTexts(HWND window, int listId);
// Each item as "TEXT=datum".
std::vector<std::string> listItemsWithData(HWND window, int listId);

}  // namespace testing_support
