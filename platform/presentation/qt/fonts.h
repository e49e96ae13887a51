// The fonts the program asks for, as Qt fonts.  The system font is DejaVu
// Sans Bold at 14 pixels: 16 pixels high, as the Windows 3.1 system font
// is, and 10 across on average, so a template keeps the proportions it was
// drawn with.  Named faces become the DejaVu face of the same kind.  Sizes
// are pixels (points at 96 dpi), so the layout does not depend on what dpi
// the display reports.
#pragma once

#include <QFont>
#include <QFontMetrics>

#include <string_view>
#include <utility>
#include <vector>

#include "gdi/font.h"

namespace platform::qt {

QFont qtFont(const FontSpec &font);

// Whether Qt has a font that draws the system font's letters: without any
// (an empty fontconfig) every text is drawn as boxes.  Needs a QGuiApplication.
bool fontsDrawText();

// Metrics and widths, measured with QFontMetrics; needs a QGuiApplication.
class Fonts {
public:
    FontMetrics metrics(const FontSpec &font);
    int textWidth(const FontSpec &font, std::string_view text);

private:
    const QFontMetrics &measure(const FontSpec &font);

    std::vector<std::pair<FontSpec, QFontMetrics>> measured_;  // few fonts: a list will do
};

}  // namespace platform::qt
