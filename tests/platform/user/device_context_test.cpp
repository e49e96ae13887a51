// A window's device context measures text in the window's font: GDI's
// metrics and extents for a control of a dialog with a font of its own, for
// a window made without a template, and for the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/builtin_classes.h"
#include "program_instance.h"
#include "resource.h"
#include "sized_font.h"
#include "user/window_system.h"

namespace {

TEST(DeviceContext, MeasuresInTheFontOfItsWindow) {
    platform::WindowSystem system(std::make_unique<testing_support::PointSizedPresentation>(), platform::builtInClasses());
    const HINSTANCE instance = testing_support::loadProgramInstanceWithFont(6, "Helv");
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = instance;
    wc.lpszClassName = "Tarvelin";
    ASSERT_NE(RegisterClass(&wc), 0);
    const HWND main = CreateDialog(instance, "Tarvelin", 0, nullptr);
    ASSERT_NE(main, 0);
    const HWND alone = CreateWindow("Tarvelin", "alone", WS_OVERLAPPED, 0, 0, 80, 40, 0, 0, instance, nullptr);
    ASSERT_NE(alone, 0);

    struct Row {
        const char *name;
        HWND window;
        int averageWidth, height;
    };
    const std::vector<Row> rows = {
        {"a control of the dialog, in the template's 6-point font", GetDlgItem(main, IDC_DIFFS), 6, 13},
        {"the dialog itself", main, 6, 13},
        {"a window made without a template, in the system font", alone, 8, 16},
        {"the screen", 0, 8, 16},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const HDC dc = GetDC(row.window);
        ASSERT_NE(dc, 0);
        TEXTMETRIC metrics{};
        ASSERT_TRUE(GetTextMetrics(dc, &metrics));
        EXPECT_EQ(metrics.tmAveCharWidth, row.averageWidth);
        EXPECT_EQ(metrics.tmHeight, row.height);
        const DWORD extent = GetTextExtent(dc, "Module", 6);
        EXPECT_EQ(LOWORD(extent), 6 * row.averageWidth);
        EXPECT_EQ(HIWORD(extent), row.height);
        EXPECT_EQ(ReleaseDC(row.window, dc), 1);
        // A context given back measures nothing.
        EXPECT_FALSE(GetTextMetrics(dc, &metrics));
        EXPECT_EQ(GetTextExtent(dc, "Module", 6), 0u);
    }
}

}  // namespace
