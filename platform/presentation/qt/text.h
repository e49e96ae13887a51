// Text from the window system as Qt shows it: always plain, and escaped by
// the platform's rule (support/shown_text.h), so a control character or a
// byte that is no UTF-8 reads on screen as it does in the terminal.
#pragma once

#include <QString>

#include <string_view>

#include "support/shown_text.h"

namespace platform::qt {

QString shownQtText(std::string_view utf8, ShownOptions options = {});

// A window title, shown: Qt reads "[*]" as a placeholder, so it is doubled.
QString windowTitleText(std::string_view utf8);

// The bytes as they are, for what is not shown (the clipboard): bytes that
// are no UTF-8 become replacement characters.
QString fromSystemText(std::string_view utf8);

}  // namespace platform::qt
