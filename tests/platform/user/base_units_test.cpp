// The dialog base units a window goes by: its template's font's, however
// deep it lies in the dialog, and the system font's for any other window.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/builtin_classes.h"
#include "program_instance.h"
#include "resource.h"
#include "sized_font.h"
#include "user/base_units.h"
#include "user/window_system.h"

namespace {

// Builds one dialog from the program's template with its font set to 6-point Helv, hangs windows
// at different places around it, and asks for the base units of each. The dialog, its control and
// a grandchild must answer 6 x 13. An owned window, a control outside the dialog and a null handle
// must answer 8 x 16.
TEST(BaseUnits, AWindowGoesByTheDialogItLiesInOrElseTheSystemFont) {
    platform::WindowSystem system(std::make_unique<testing_support::PointSizedPresentation>(), platform::builtInClasses());
    const HINSTANCE instance = testing_support::loadProgramInstanceWithFont(6, "Helv");
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    // The dialog manager keeps its own data in these extra bytes, so a class named by a dialog
    // template must reserve them.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = instance;
    wc.lpszClassName = "Tarvelin";
    ASSERT_NE(RegisterClass(&wc), 0);
    const HWND main = CreateDialog(instance, "Tarvelin", 0, nullptr);
    ASSERT_NE(main, 0);
    const HWND list = GetDlgItem(main, IDC_DIFFS);
    ASSERT_NE(list, 0);
    const HWND panel = CreateWindow("STATIC", "", WS_CHILD, 0, 0, 80, 40, main, 0, instance, nullptr);
    // Its parent is the panel, so the dialog is two levels up and a look at the immediate parent
    // alone would not find it.
    const HWND deep = CreateWindow("LISTBOX", "", WS_CHILD, 0, 0, 80, 40, panel, 0, instance, nullptr);
    // Without WS_CHILD, the handle passed as parent makes the dialog this window's owner.
    const HWND owned = CreateWindow("Tarvelin", "owned", WS_OVERLAPPED, 0, 0, 80, 40, main, 0, instance, nullptr);
    // Same class as the dialog but made by CreateWindow, so the class alone cannot account for a 6
    // x 13 answer.
    const HWND alone = CreateWindow("Tarvelin", "alone", WS_OVERLAPPED, 0, 0, 80, 40, 0, 0, instance, nullptr);
    const HWND aloneList = CreateWindow("LISTBOX", "", WS_CHILD, 0, 0, 80, 40, alone, 0, instance, nullptr);

    struct Row {
        const char *name;
        HWND window;
        int x, y;
    };
    const std::vector<Row> rows = {
        {"a window owned by the dialog: ownership brings no font", owned, 8, 16},
        {"a control inside a window inside the dialog", deep, 6, 13},
        {"a control of the dialog", list, 6, 13},
        {"the dialog itself", main, 6, 13},
        {"a control of a window made without a template", aloneList, 8, 16},
        {"no window", 0, 8, 16},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const platform::BaseUnits units = platform::dialogBaseUnits(row.window);
        EXPECT_EQ(units.x, row.x);
        EXPECT_EQ(units.y, row.y);
    }
}

}  // namespace
