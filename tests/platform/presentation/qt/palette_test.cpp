// Every control readable in light, dark and high-contrast palettes: the
// table of palettes here, the table of controls and what is measured of
// each in palette_checks.cpp.  (Adwaita:dark through Qt's GTK theme needs
// an X server for GTK: palette_gtk_test.cpp.)
#include <gtest/gtest.h>

#include <QApplication>

#include <optional>

#include "palette_checks.h"

namespace {

using palette_test::makePalette;
using palette_test::PaletteColours;

struct PaletteCase {
    const char *name;
    std::optional<PaletteColours> colours;  // none: the palette Qt gives Fusion by default
};

void PrintTo(const PaletteCase &row, std::ostream *out) { *out << row.name; }

const PaletteCase paletteCases[] = {
    {"FusionLight", std::nullopt},
    // Fusion's usual dark recipe: grey window and buttons, darker fields,
    // a blue highlight with black text on it.
    {"FusionDark",
     PaletteColours{QColor(53, 53, 53), Qt::white, QColor(35, 35, 35), Qt::white, QColor(53, 53, 53), Qt::white,
                    QColor(42, 130, 218), Qt::black, QColor(127, 127, 127)}},
    // High contrast: white on black everywhere, a yellow highlight with
    // black text, grey for what is disabled.
    {"HighContrast",
     PaletteColours{Qt::black, Qt::white, Qt::black, Qt::white, Qt::black, Qt::white, QColor(255, 255, 0), Qt::black,
                    QColor(160, 160, 160)}},
    // Dark windows around light fields: the window's pair and the field's
    // pair read only each on its own ground, so a part drawn in the other
    // pair (a text on the client area, which is a field's Base, in
    // WindowText) is unreadable here.
    {"DarkWindowLightFields",
     PaletteColours{QColor(46, 52, 54), QColor(238, 238, 236), Qt::white, Qt::black, QColor(214, 214, 214), Qt::black,
                    QColor(26, 95, 180), Qt::white, QColor(120, 120, 120)}},
};

class Palettes : public palette_test::ControlsInPalette, public ::testing::WithParamInterface<PaletteCase> {};

TEST_P(Palettes, EveryControlAndItsStateReads) {
    if (GetParam().colours) QApplication::setPalette(makePalette(*GetParam().colours));
    expectEveryControlReadable(GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Qt, Palettes, ::testing::ValuesIn(paletteCases),
                         [](const ::testing::TestParamInfo<PaletteCase> &row) { return row.param.name; });

}  // namespace
