// Adwaita:dark through Qt's GTK platform theme, as a GNOME user picks a
// dark look: every control of the main window measured as in
// palette_test.cpp.  GTK starts with the theme and needs an X server even
// under Qt's offscreen platform, so this runs on an Xvfb of its own, in a
// process of its own (GTK stays in the process and holds its connection).
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "palette_checks.h"
#include "xvfb_screen.h"

namespace {

// Set before the fixture makes the application, which reads them.
class GtkThemeFirst {
protected:
    GtkThemeFirst() {
        const QString plugin =
            QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platformthemes/libqgtk3.so");
        if (!QFileInfo::exists(plugin)) {
            skipped_ = "Qt's GTK platform theme is not installed (" + plugin.toStdString() +
                       "; Debian's qt6-gtk-platformtheme)";
            return;
        }
        static xvfb_test::VirtualScreen screen;
        screenStarted_ = !screen.display.empty();
        if (!screenStarted_) return;
        ::setenv("DISPLAY", screen.display.c_str(), 1);
        ::setenv("QT_QPA_PLATFORMTHEME", "gtk3", 1);
        ::setenv("GTK_THEME", "Adwaita:dark", 1);
    }
    std::string skipped_;
    bool screenStarted_ = false;
};

class ThroughGtk : public GtkThemeFirst, public palette_test::ControlsInPalette {};

TEST_F(ThroughGtk, AdwaitaDarkLeavesEveryControlAndItsStateReadable) {
    if (!skipped_.empty()) GTEST_SKIP() << skipped_;
    ASSERT_TRUE(screenStarted_) << "Xvfb did not start";
    const QPalette palette = QApplication::palette();
    // Qt 6.4 gives Fusion's dark palette for a dark GTK theme; later Qt
    // versions take GTK's own colours.  Either must be dark here.
    EXPECT_LT(palette.color(QPalette::Window).lightness(), 128)
        << "the GTK theme gave no dark palette: window " << palette.color(QPalette::Window).name().toStdString();
    expectEveryControlReadable("GTK, Adwaita:dark (window " + palette.color(QPalette::Window).name().toStdString() +
                               ", fields " + palette.color(QPalette::Base).name().toStdString() + ")");
}

}  // namespace
