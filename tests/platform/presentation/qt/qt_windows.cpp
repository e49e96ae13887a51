/*
 * Stands up a window system on an offscreen Qt presentation, registers a window class, and creates
 * and shows the main dialog from the program's template. MainProc is static, so it finds the
 * running fixture through activeFixture, which is set before the window exists and cleared after
 * the window system is gone. Tests change something through the window API and then call pump,
 * which drains both queues, before they look at the widgets.
 */
#include "qt_windows.h"

#include <QApplication>

#include <cstdlib>

#include "controls/builtin_classes.h"
#include "program_instance.h"
#include "resource.h"

namespace testing_support {

namespace {
QtWindows *activeFixture = nullptr;
}

QtWindows::QtWindows() {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    auto presentation =
        std::make_unique<platform::qt::QtPresentation>(argc_, argv_, platform::qt::ApplicationNames{"Tarvelin", "tarvelin"});
    // Ownership moves into the window system on the next line, so this plain pointer is valid
    // until system_ is reset.
    presentation_ = presentation.get();
    system_ = std::make_unique<platform::WindowSystem>(std::move(presentation), platform::builtInClasses());
    activeFixture = this;

    const HINSTANCE instance = loadProgramInstance();
    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(IDI_MAIN));
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = MAKEINTRESOURCE(IDR_MENU);
    wc.lpszClassName = "Tarvelin";
    RegisterClass(&wc);
    main_ = CreateDialog(instance, "Tarvelin", 0, nullptr);
    if (main_ == 0) std::abort();
    ShowWindow(main_, SW_SHOWNORMAL);
    pump();
}

QtWindows::~QtWindows() {
    system_.reset();
    activeFixture = nullptr;
}

void QtWindows::pump() {
    platform::WindowSystem &system = platform::WindowSystem::current();
    // The second round handles messages that the first round's Qt events post.
    for (int round = 0; round < 2; ++round) {
        while (system.hasPosted() || system.windowNeedingPaint() != 0) {
            MSG message;
            if (!GetMessage(&message, 0, 0, 0)) break;
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
        presentation_->refreshChanged();  // as the loop does before it waits
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

LRESULT CALLBACK QtWindows::MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        if (activeFixture != nullptr) activeFixture->commands.push_back(wParam);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace testing_support
