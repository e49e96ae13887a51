/*
 * Turns a FontSpec into a Qt font and measures text with it. qtFont settles face, weight and pixel
 * size; measure builds the metrics once for each distinct FontSpec and keeps them in measured_,
 * and both metrics and textWidth go through it. fontsDrawText keeps nothing and tests the default
 * FontSpec's font.
 */
#include "presentation/qt/fonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <string>

#include "presentation/qt/text.h"
#include "support/text.h"

namespace platform::qt {

namespace {

constexpr int systemFontPixels = 14;
constexpr int pixelsPerInch = 96;
constexpr int pointsPerInch = 72;

// The DejaVu face that stands in for a Windows face of the same kind.
const char *familyFor(const std::string &face) {
    const std::string name = lowercase(face);
    const bool fixed = name.find("courier") != std::string::npos || name == "fixedsys" || name == "terminal";
    if (fixed) return "DejaVu Sans Mono";
    // "MS Sans Serif" contains "serif" too, so a name with "sans" in it is ruled out here and
    // falls through to DejaVu Sans.
    const bool serif = name.find("serif") != std::string::npos && name.find("sans") == std::string::npos;
    if (serif || name.find("times") != std::string::npos || name == "tms rmn" || name == "roman")
        return "DejaVu Serif";
    return "DejaVu Sans";
}

}  // namespace

QFont qtFont(const FontSpec &font) {
    QFont qt;
    if (font.isSystemFont()) {
        qt = QFont(QStringLiteral("DejaVu Sans"));
        qt.setPixelSize(systemFontPixels);
        qt.setBold(true);
    } else {
        qt = QFont(QString::fromLatin1(familyFor(font.face)));
        const int points = font.pointSize > 0 ? font.pointSize : 10;
        // 10 points, also used for a size of zero or less, give 10 * 96 / 72 = 13.33, so 13
        // pixels.
        qt.setPixelSize(std::max(1, static_cast<int>(std::lround(points * double(pixelsPerInch) / pointsPerInch))));
        qt.setBold(font.bold);
    }
    qt.setStyleHint(QFont::SansSerif);
    return qt;
}

bool fontsDrawText() {
    if (QFontDatabase::families().isEmpty()) return false;
    const QFont system = qtFont(FontSpec{});
    // Some family being installed is not enough: the font Qt really picks must also have a glyph
    // for a Latin letter.
    return !QFontInfo(system).family().isEmpty() && QFontMetrics(system).inFont(QLatin1Char('A'));
}

const QFontMetrics &Fonts::measure(const FontSpec &font) {
    for (const auto &[spec, metrics] : measured_)
        if (spec == font) return metrics;
    measured_.emplace_back(font, QFontMetrics(qtFont(font)));
    // This reference points into the vector, so measuring a new font may invalidate it; finish
    // with it before the next call.
    return measured_.back().second;
}

FontMetrics Fonts::metrics(const FontSpec &font) {
    const QFontMetrics &qt = measure(font);
    FontMetrics m;
    m.height = qt.height();
    m.ascent = qt.ascent();
    m.descent = qt.descent();
    // The line height beyond the pixel size: 16 high at 14 pixels leaves 2.
    m.internalLeading = std::max(0, qt.height() - qtFont(font).pixelSize());
    m.externalLeading = std::max(0, qt.leading());
    // The average over the alphabet, as the dialog base units are taken:
    // a template's controls then fit the texts written for them.
    static const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    m.averageWidth = std::max(1, static_cast<int>(std::lround(qt.horizontalAdvance(alphabet) / 52.0)));
    m.maxWidth = qt.maxWidth();
    m.weight = qtFont(font).bold() ? 700 : 400;
    return m;
}

int Fonts::textWidth(const FontSpec &font, std::string_view text) {
    return measure(font).horizontalAdvance(shownQtText(text));
}

}  // namespace platform::qt
