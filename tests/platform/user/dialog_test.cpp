// The dialog manager, on the program's own templates.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/listbox.h"
#include "host_window.h"
#include "program_instance.h"
#include "resource.h"
#include "user/input.h"
#include "user/window_system.h"

namespace {

using testing_support::HostWindow;

struct Seen {
    UINT message;
    int children;  // how many children the window had when the message came
    WPARAM wParam;
};
std::vector<Seen> *seen = nullptr;

LRESULT CALLBACK MainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (seen != nullptr && (message == WM_CREATE || message == WM_INITDIALOG || message == WM_COMMAND))
        seen->push_back({message, static_cast<int>(platform::windowOf(hwnd)->children.size()), wParam});
    if (message == WM_COMMAND) return 0;
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        instance = testing_support::loadProgramInstance();
        seen = &messages;
        WNDCLASS wc{};
        wc.lpfnWndProc = MainProc;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hInstance = instance;
        wc.lpszMenuName = MAKEINTRESOURCE(IDR_MENU);
        wc.lpszClassName = "Tarvelin";
        ASSERT_NE(RegisterClass(&wc), 0);
    }
    void TearDown() override { seen = nullptr; }

    HostWindow host;
    HINSTANCE instance = 0;
    std::vector<Seen> messages;
};

TEST_F(Dialogs, ATemplateNamingAClassMakesAWindowOfThatClass) {
    const HWND main = CreateDialog(instance, "tarvelin", 0, nullptr);  // names compare without regard to case
    ASSERT_NE(main, 0);
    const platform::Window *w = platform::windowOf(main);
    EXPECT_EQ(w->windowClass->name, "Tarvelin");
    EXPECT_EQ(w->proc, MainProc);
    EXPECT_EQ(w->text, "Tarvelin");
    EXPECT_FALSE(IsWindowVisible(main));  // no WS_VISIBLE in the template
    EXPECT_TRUE(w->defaultPosition);
    EXPECT_NE(w->menu, 0);  // the class's menu
    // Template units to pixels at the system font's 8 x 16: x * 8 / 4, y * 16 / 8.
    EXPECT_EQ(w->rect.width, 504);
    EXPECT_EQ(w->rect.height, 408);
    ASSERT_EQ(w->children.size(), 17u);
    // WM_CREATE came before any child; WM_INITDIALOG after all seventeen.
    ASSERT_GE(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(messages[0].children, 0);
    EXPECT_EQ(messages[1].message, static_cast<UINT>(WM_INITDIALOG));
    EXPECT_EQ(messages[1].children, 17);

    // Items in template order, each at its place.
    const platform::Window *after = platform::windowOf(w->children[0]);
    EXPECT_EQ(after->id, IDC_AFTER);
    EXPECT_EQ(after->windowClass->name, "LISTBOX");
    EXPECT_EQ(after->rect.x, 256);
    EXPECT_EQ(after->rect.y, 56);
    EXPECT_EQ(after->rect.width, 232);
    // 36 units are 72 pixels; the list keeps the four whole rows of 16 in them.
    ASSERT_NE(platform::listBoxState(after->handle), nullptr);
    EXPECT_EQ(platform::listBoxState(after->handle)->requestedHeight, 72);
    EXPECT_EQ(after->rect.height, 64);
    EXPECT_EQ(platform::windowOf(w->children[16])->text, "List differences");
    EXPECT_EQ(GetDlgItem(main, IDC_BYNAME), w->children[15]);
}

TEST_F(Dialogs, GetDialogBaseUnitsGivesTheSystemFont) {
    EXPECT_EQ(LOWORD(GetDialogBaseUnits()), 8);
    EXPECT_EQ(HIWORD(GetDialogBaseUnits()), 16);
}

int initCount = 0;
BOOL CALLBACK CountingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) ++initCount;
    if (message == WM_COMMAND && wParam == IDOK) EndDialog(dialog, 42);
    return FALSE;
}

TEST_F(Dialogs, DialogBoxRunsItsOwnLoopWithTheOwnerDisabled) {
    const HWND main = CreateDialog(instance, "Tarvelin", 0, nullptr);
    ShowWindow(main, SW_SHOWNORMAL);
    bool ownerWasDisabled = false;
    int focusInBox = 0;
    host.presentation().whenIdle([&] {
        const HWND box = platform::WindowSystem::current().activeWindow();
        ownerWasDisabled = !IsWindowEnabled(main);
        focusInBox = GetDlgCtrlID(GetFocus());
        EXPECT_EQ(GetParent(box), main);
        platform::input::postClick(GetDlgItem(box, IDOK));
    });
    initCount = 0;
    EXPECT_EQ(DialogBox(instance, MAKEINTRESOURCE(IDD_ABOUT), main, CountingDlgProc), 42);
    EXPECT_EQ(initCount, 1);
    EXPECT_TRUE(ownerWasDisabled);
    EXPECT_EQ(focusInBox, IDOK);  // the first control that takes the focus
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(platform::WindowSystem::current().activeWindow(), main);
}

TEST_F(Dialogs, AQuitDuringADialogEndsItAndReachesTheOuterLoop) {
    const HWND main = CreateDialog(instance, "Tarvelin", 0, nullptr);
    host.presentation().whenIdle([] { PostQuitMessage(5); });
    DialogBox(instance, MAKEINTRESOURCE(IDD_ABOUT), main, CountingDlgProc);
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.wParam, 5);
}

TEST_F(Dialogs, MissingTemplatesMakeNoDialog) {
    EXPECT_EQ(CreateDialog(instance, "NoSuchTemplate", 0, nullptr), 0);
    EXPECT_EQ(DialogBox(instance, MAKEINTRESOURCE(77), 0, CountingDlgProc), -1);
    EXPECT_EQ(CreateDialog(0, "Tarvelin", 0, nullptr), 0);
}

// The dialog keyboard interface on the main window's controls.
TEST_F(Dialogs, TabAndMnemonicsMoveTheFocusAndPressButtons) {
    const HWND main = CreateDialog(instance, "Tarvelin", 0, nullptr);
    ShowWindow(main, SW_SHOWNORMAL);
    SetFocus(GetDlgItem(main, IDC_LISTDIFF));
    auto deliver = [] {
        MSG msg;
        PostMessage(0, WM_NULL, 0, 0);
        while (platform::WindowSystem::current().hasPosted() && GetMessage(&msg, 0, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    };
    // Tab order is template order among the WS_TABSTOP items.
    std::vector<int> order;
    for (int i = 0; i < 7; ++i) {
        platform::input::postKey(VK_TAB);
        deliver();
        order.push_back(GetDlgCtrlID(GetFocus()));
    }
    EXPECT_EQ(order, (std::vector<int>{IDC_RESETALL, IDC_DIFFS, IDC_BYCOUNT, IDC_BYNAME, IDC_AFTER, IDC_BEFORE,
                                       IDC_LISTDIFF}));
    platform::input::postKey(VK_TAB, 0, {.shift = true});
    deliver();
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_BEFORE);

    auto commands = [&](WPARAM id) {
        return std::count_if(messages.begin(), messages.end(),
                             [id](const Seen &s) { return s.message == WM_COMMAND && s.wParam == id; });
    };
    // Alt+C presses "by &count": checked, and its command reaches the window.
    messages.clear();
    platform::input::postKey('C', u'c', {.alt = true});
    deliver();
    EXPECT_EQ(SendDlgItemMessage(main, IDC_BYCOUNT, BM_GETCHECK, 0, 0), 1);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_BYCOUNT);
    EXPECT_EQ(commands(IDC_BYCOUNT), 1);
    // The letter alone does it too while the focus is on a button, not in a list.
    platform::input::postKey('N', u'n');
    deliver();
    EXPECT_EQ(SendDlgItemMessage(main, IDC_BYNAME, BM_GETCHECK, 0, 0), 1);
    SetFocus(GetDlgItem(main, IDC_BEFORE));
    platform::input::postKey('N', u'n');
    deliver();
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), IDC_BEFORE);
    EXPECT_EQ(SendDlgItemMessage(main, IDC_BYNAME, BM_GETCHECK, 0, 0), 1);

    // Escape is Cancel and Enter is OK, sent to the window.
    messages.clear();
    platform::input::postKey(VK_ESCAPE);
    platform::input::postKey(VK_RETURN);
    deliver();
    EXPECT_EQ(commands(IDCANCEL), 1);
    EXPECT_EQ(commands(IDOK), 1);
}

}  // namespace
