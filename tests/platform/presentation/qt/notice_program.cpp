// The main window's template on the Qt presentation, raising the system's
// notice when told, for the AT-SPI client of accessibility_test.py (the
// program itself raises one only when the platform could not do what it
// asked):
//
//     qt_notice_program FIRST SECOND
//
// "List differences" shows FIRST, "Reset all" SECOND in its place, "by
// name" takes the notice away; the window manager's close ends it with 0.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "controls/builtin_classes.h"
#include "presentation/qt/qt_presentation.h"
#include "program_instance.h"
#include "resource.h"
#include "user/window_system.h"

namespace {

std::string first, second;

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_LISTDIFF: platform::WindowSystem::current().setNotice(first); break;
        case IDC_RESETALL: platform::WindowSystem::current().setNotice(second); break;
        case IDC_BYNAME: platform::WindowSystem::current().setNotice(""); break;
        default: break;
        }
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 3) return 2;
    first = argv[1];
    second = argv[2];
    platform::WindowSystem system(
        std::make_unique<platform::qt::QtPresentation>(argc, argv, platform::qt::ApplicationNames{"Tarvelin", "tarvelin"}),
        platform::builtInClasses());
    const HINSTANCE instance = testing_support::loadProgramInstance();
    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = instance;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = MAKEINTRESOURCE(IDR_MENU);
    wc.lpszClassName = "Tarvelin";
    if (RegisterClass(&wc) == 0) return 1;
    const HWND main = CreateDialog(instance, "Tarvelin", 0, nullptr);
    if (main == 0) return 1;
    ShowWindow(main, SW_SHOWNORMAL);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return static_cast<int>(msg.wParam);
}
