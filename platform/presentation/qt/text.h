// Text from the window system as Qt shows it: always plain, and escaped by
// the platform's rule (support/shown_text.h), so a control character, a
// character that reorders or hides text, or a byte that is no UTF-8 reads
// on screen as it does in the terminal.
#pragma once

#include <QString>

#include <string_view>

#include "support/shown_text.h"

namespace platform {
class ListBoxView;
}

namespace platform::qt {

QString shownQtText(std::string_view utf8, ShownOptions options = {});

// How a list's items are shown: a tab stays a tab only where it breaks the
// row into columns, and there the owner's "\t" and "\\" inside a column
// stand as written (support/shown_text.h, columnEscapeAt).
ShownOptions itemShownOptions(const ListBoxView &list);

// A list item as its row shows it, whole, and as Ctrl+C copies it and a
// screen reader reads it: what the user copies is what the user sees.
QString shownItemText(const ListBoxView &list, int index);

// A window title, shown: Qt reads "[*]" as a placeholder, so it is doubled.
QString windowTitleText(std::string_view utf8);

}  // namespace platform::qt
