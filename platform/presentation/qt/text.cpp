#include "presentation/qt/text.h"

#include <string>

namespace platform::qt {

QString shownQtText(std::string_view utf8, ShownOptions options) {
    const std::string shown = shownText(utf8, options);
    return QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
}

QString windowTitleText(std::string_view utf8) {
    QString title = shownQtText(utf8);
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return title;
}

QString fromSystemText(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace platform::qt
