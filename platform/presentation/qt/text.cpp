/*
 * Turns the platform's UTF-8 texts into the QStrings that widgets show. shownQtText does the
 * conversion; the item and title functions add their own rules to it.
 */
#include "presentation/qt/text.h"

#include <string>

#include "controls/listbox.h"

namespace platform::qt {

QString shownQtText(std::string_view utf8, ShownOptions options) {
    const std::string shown = shownText(utf8, options);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

ShownOptions itemShownOptions(const ListBoxView &list) {
    // Both options follow the list's tab stops.
    return ShownOptions{.tabs = list.useTabStops(), .columnEscapes = list.useTabStops()};
}

QString shownItemText(const ListBoxView &list, int index) {
    if (!list.contains(index)) return {};
    return shownQtText(list.text(index), itemShownOptions(list));
}

QString windowTitleText(std::string_view utf8) {
    QString title = shownQtText(utf8);
    // Qt takes [*] in a title as its modified marker and a doubled one as literal text.
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return title;
}

}  // namespace platform::qt
