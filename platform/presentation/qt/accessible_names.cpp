/*
 * Plain string functions that work on the given text alone and leave the caller's string as it
 * was.
 */
#include "presentation/qt/accessible_names.h"

#include <QKeySequence>

namespace platform::qt {

namespace {

constexpr QLatin1StringView columnGap("   ");

}  // namespace

QString withoutMnemonic(const QString &shown) {
    QString read;
    read.reserve(shown.size());
    for (qsizetype i = 0; i < shown.size(); ++i) {
        // Drops the marker and copies the next character unexamined, so "A&&B" reads "A&B" and the
        // second '&' is not taken for another marker.
        if (shown[i] == u'&') {
            if (++i == shown.size()) break;  // a '&' at the end marks nothing
        }
        read += shown[i];
    }
    return read;
}

QString mnemonicShortcut(const QString &shown) {
    return QKeySequence::mnemonic(shown).toString(QKeySequence::PortableText);
}

QString withColumnGaps(const QString &shownRow) {
    QString read = shownRow;
    read.replace(u'\t', columnGap);
    return read;
}

}  // namespace platform::qt
