// Every control of the main window drawn in the palette the application
// has, and measured from the pixels the client area shows: each part
// against what it sits on, by WCAG's contrast ratio (1 to 21).  A text
// must reach 4.5:1, a control's edge, a check mark and a focus frame 3:1
// (WCAG 2's thresholds for text and for the parts of a control), and a
// disabled control must still show its state, greyed.
#pragma once

#include <QColor>
#include <QPalette>

#include <string>

#include "qt_windows.h"

namespace palette_test {

double contrastRatio(const QColor &a, const QColor &b);

// A palette of the roles the presentation draws with; the other roles
// follow from the button and window colours, as Qt derives them.
struct PaletteColours {
    QColor window, windowText, base, text, button, buttonText, highlight, highlightedText, disabledText;
};
QPalette makePalette(const PaletteColours &colours);

class ControlsInPalette : public testing_support::QtWindows {
protected:
    // Fails for each part below its threshold, with what was measured, and
    // then prints the whole table of `palette`.
    void expectEveryControlReadable(const std::string &palette);
};

}  // namespace palette_test
