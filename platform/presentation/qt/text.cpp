#include "presentation/qt/text.h"

namespace platform::qt {

QString fromSystemText(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString windowTitleText(std::string_view utf8) {
    QString title = fromSystemText(utf8);
    title.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return title;
}

}  // namespace platform::qt
