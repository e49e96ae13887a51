// The screen-reader benchmark's two programs, each a window whose focus
// starts on a push button, with a list of N modules just before it in the
// tab order, so that Shift+Tab moves the focus into the list:
//
//   bench_a11y_list --items=N           the program's main window on the Qt
//                                       presentation, its before list filled
//                                       by the program's FillModuleList
//   bench_a11y_list --items=N --stock   the least Qt Widgets dialog that
//                                       shows as much: a caption, a
//                                       QListWidget of the same names, a
//                                       QPushButton
//
// Each says "ready" on its standard output once its window is shown with
// the focus on the button.
#include <windows.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>

#include "compare.h"
#include "controls/builtin_classes.h"
#include "presentation/qt/qt_presentation.h"
#include "resource.h"
#include "startup/module_image.h"
#include "support/module_tables.h"
#include "toolhelp/module_source.h"
#include "user/window_system.h"

namespace {

void sayReady() {
    std::puts("ready");
    std::fflush(stdout);
}

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETFOCUS: SetFocus(GetDlgItem(hwnd, IDC_LISTDIFF)); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

int runOurs(int argc, char **argv, int items) {
    platform::WindowSystem system(
        std::make_unique<platform::qt::QtPresentation>(argc, argv, platform::qt::ApplicationNames{"Tarvelin", "tarvelin"}),
        platform::builtInClasses());
    const auto instance = platform::WindowSystem::current().loadInstance(
        moduleName, std::span<const std::uint8_t>(moduleResourcesBegin,
                                                  static_cast<std::size_t>(moduleResourcesEnd - moduleResourcesBegin)));
    if (!instance) return 1;
    WNDCLASS wc{};
    wc.lpfnWndProc = MainProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = *instance;
    wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszMenuName = MAKEINTRESOURCE(IDR_MENU);
    wc.lpszClassName = "Tarvelin";
    if (RegisterClass(&wc) == 0) return 1;
    const HWND main = CreateDialog(*instance, "Tarvelin", 0, nullptr);
    if (main == 0) return 1;
    {
        platform::toolhelp::ScopedModuleTable table(bench::moduleTable(items, "mq"));
        FillModuleList(main, IDC_BEFORE);
    }
    ShowWindow(main, SW_SHOWNORMAL);
    SetFocus(GetDlgItem(main, IDC_LISTDIFF));
    PostMessage(main, WM_NULL, 0, 0);
    bool told = false;
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
        if (!told) {
            told = true;
            sayReady();
        }
    }
    return static_cast<int>(msg.wParam);
}

int runStock(int argc, char **argv, int items) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Stock"));
    auto *layout = new QVBoxLayout(&window);
    auto *caption = new QLabel(QStringLiteral("modules (before starting prg)"));
    auto *list = new QListWidget;
    caption->setBuddy(list);
    for (const auto &module : bench::moduleTable(items, "mq")) list->addItem(QString::fromStdString(module.name));
    auto *button = new QPushButton(QStringLiteral("List differences"));
    layout->addWidget(caption);
    layout->addWidget(list);
    layout->addWidget(button);
    window.resize(504, 400);
    window.show();
    window.activateWindow();
    button->setFocus();
    QTimer::singleShot(0, &sayReady);
    return application.exec();
}

}  // namespace

int main(int argc, char **argv) {
    int items = 5000;
    bool stock = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--items=", 8) == 0) items = std::atoi(argv[i] + 8);
        if (std::strcmp(argv[i], "--stock") == 0) stock = true;
    }
    return stock ? runStock(argc, argv, items) : runOurs(argc, argv, items);
}
