// Text from the window system as Qt shows it: UTF-8, always plain.  Bytes
// that are no UTF-8 become replacement characters.
#pragma once

#include <QString>

#include <string_view>

namespace platform::qt {

QString fromSystemText(std::string_view utf8);

// A window title: Qt reads "[*]" as a placeholder, so it is doubled to show.
QString windowTitleText(std::string_view utf8);

}  // namespace platform::qt
