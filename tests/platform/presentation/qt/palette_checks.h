// Every control of the main window drawn in the palette the application
// has, and measured from the pixels the client area shows: each part
// against what it sits on, by WCAG's contrast ratio (1 to 21).  A text
// must reach 4.5:1, a control's edge, a check mark, the selection bar and
// a focus frame 3:1 (WCAG 2's thresholds for text and for the parts and
// states of a control), a group box's frame, which only groups, 1.5:1; a
// disabled check box must still show its mark and label at 1.5:1, greyed.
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
