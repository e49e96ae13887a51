#include "presentation/qt/text.h"

#include <string>

#include "controls/listbox.h"

namespace platform::qt {

QString shownQtText(std::string_view utf8, ShownOptions options) {
    const std::string shown = shownText(utf8, options);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

ShownOptions itemShownOptions(const ListBoxState &state) {
    return ShownOptions{.tabs = state.useTabStops, .columnEscapes = state.useTabStops};
}

QString shownItemText(const ListBoxState &state, int index) {
    if (!state.items.contains(index)) return {};
    return shownQtText(state.items[index].text, itemShownOptions(state));
}

QString windowTitleText(std::string_view utf8) {
    QString title = shownQtText(utf8);
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return title;
}

}  // namespace platform::qt
