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
#include "sized_font.h"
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
    ASSERT_TRUE(platform::ListBoxView::of(after->handle));
    EXPECT_EQ(platform::ListBoxView::of(after->handle)->createdHeight(), 72);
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

// The main window's template in a font of 7 x 15 base units: each unit
// converts by its own axis, x * 7 / 4 and y * 15 / 8, rounded to the
// nearest pixel, halves up.
TEST(DialogsInAnotherFont, TemplateUnitsConvertByTheFontsOwnBaseUnitsAndRound) {
    HostWindow host(std::make_unique<testing_support::SizedFontPresentation>());
    const HINSTANCE instance = testing_support::loadProgramInstance();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hInstance = instance;
    wc.lpszClassName = "Tarvelin";
    ASSERT_NE(RegisterClass(&wc), 0);
    const HWND main = CreateDialog(instance, "Tarvelin", 0, nullptr);
    ASSERT_NE(main, 0);
    struct Row {
        const char *name;
        HWND window;
        int x, y, width, height;
    };
    const std::vector<Row> rows = {
        // 252 x 204 units: 441 across, 382.5 down.
        {"the window", main, 0, 0, 441, 383},
        // 128, 28, 116, 36: 52.5 down; 67.5 high, whole rows of 15 in it.
        {"the after list", GetDlgItem(main, IDC_AFTER), 224, 53, 203, 60},
        // 114, 177, 43, 12: 199.5 across, 331.9 down, 75.25 wide, 22.5 high.
        {"by count", GetDlgItem(main, IDC_BYCOUNT), 200, 332, 75, 23},
        // 183, 66, 60, 12: 320.25 across, 123.75 down.
        {"List differences", GetDlgItem(main, IDC_LISTDIFF), 320, 124, 105, 23},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const platform::Window *w = platform::windowOf(row.window);
        ASSERT_NE(w, nullptr);
        if (row.window != main) {
            EXPECT_EQ(w->rect.x, row.x);
            EXPECT_EQ(w->rect.y, row.y);
        }
        EXPECT_EQ(w->rect.width, row.width);
        EXPECT_EQ(w->rect.height, row.height);
    }
    EXPECT_EQ(platform::ListBoxView::of(GetDlgItem(main, IDC_AFTER))->createdHeight(), 68);
}

// A dialog stands where its template says within its owner's client area,
// wherever the owner is on the screen.
TEST_F(Dialogs, ADialogBoxIsPlacedFromItsOwnersPosition) {
    const HWND main = CreateDialog(instance, "Tarvelin", 0, nullptr);
    ShowWindow(main, SW_SHOWNORMAL);
    platform::Window *w = platform::windowOf(main);
    w->rect.x = 100;  // where a presentation placed it
    w->rect.y = 40;
    platform::PixelRect box{};
    host.presentation().whenIdle([&] {
        box = platform::windowOf(platform::WindowSystem::current().activeWindow())->rect;
        platform::input::postClick(GetDlgItem(platform::WindowSystem::current().activeWindow(), IDOK));
    });
    EXPECT_EQ(DialogBox(instance, MAKEINTRESOURCE(IDD_ABOUT), main, CountingDlgProc), 42);
    // 24, 21 units at 8 x 16.
    EXPECT_EQ(box.x, 100 + 48);
    EXPECT_EQ(box.y, 40 + 42);
}

BOOL initDialogAnswer = FALSE;
BOOL CALLBACK FocusesTheDateDlgProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    SetFocus(GetDlgItem(dialog, IDC_DATE));
    return initDialogAnswer;
}

// WM_INITDIALOG's answer decides the focus: TRUE gives it to the first
// control that takes it, FALSE leaves it where the procedure put it.
TEST_F(Dialogs, TheInitDialogAnswerDecidesWhetherTheFirstControlTakesTheFocus) {
    struct Row {
        const char *name;
        BOOL answer;
        int focused;
    };
    for (const Row &row : {Row{"FALSE: the procedure's choice stays", FALSE, IDC_DATE},
                           Row{"TRUE: the first tab stop", TRUE, IDOK}}) {
        SCOPED_TRACE(row.name);
        initDialogAnswer = row.answer;
        const HWND box = CreateDialog(instance, MAKEINTRESOURCE(IDD_ABOUT), host.handle(), FocusesTheDateDlgProc);
        ASSERT_NE(box, 0);
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), row.focused);
        DestroyWindow(box);
    }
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

// The keyboard interface beyond the main window's own controls: two
// buttons that share a mnemonic, a label whose mnemonic leads to the list
// after it, and keys that reach the window with no control focused.
TEST_F(Dialogs, KeysFindTheNextControlOfAMnemonicTheControlAfterALabelAndTheWindowWithoutFocus) {
    const HWND main = CreateDialog(instance, "Tarvelin", 0, nullptr);
    ShowWindow(main, SW_SHOWNORMAL);
    auto add = [&](const char *className, const char *text, DWORD style, int id) {
        return CreateWindow(className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 40, 20, main,
                            static_cast<HMENU>(id), instance, nullptr);
    };
    const HWND first = add("BUTTON", "E&xport", BS_PUSHBUTTON | WS_TABSTOP, 201);
    const HWND second = add("BUTTON", "Ne&xt", BS_PUSHBUTTON | WS_TABSTOP, 202);
    add("STATIC", "&Files:", SS_LEFT, 203);
    const HWND files = add("LISTBOX", "", LBS_NOTIFY | WS_TABSTOP, 204);
    auto deliver = [] {
        MSG msg;
        PostMessage(0, WM_NULL, 0, 0);
        while (platform::WindowSystem::current().hasPosted() && GetMessage(&msg, 0, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    };
    auto commands = [&](WPARAM id) {
        return std::count_if(messages.begin(), messages.end(),
                             [id](const Seen &s) { return s.message == WM_COMMAND && s.wParam == id; });
    };
    struct Step {
        const char *name;
        HWND focusBefore;  // 0: the window itself
        WORD key;
        char16_t character;
        platform::input::KeyModifiers modifiers;
        HWND focusAfter;
        WPARAM command;  // a command the window hears, or 0
    };
    const std::vector<Step> steps = {
        {"Shift+Tab from the window goes to the last control", 0, VK_TAB, 0, {.shift = true}, files, 0},
        {"Tab from the window goes to the first", 0, VK_TAB, 0, {}, GetDlgItem(main, IDC_AFTER), 0},
        {"a mnemonic shared by two buttons presses the first", GetDlgItem(main, IDC_AFTER), 'X', u'x', {.alt = true},
         first, 201},
        {"and, pressed again, the next", first, 'X', u'x', {.alt = true}, second, 202},
        {"and then the first again", second, 'X', u'x', {.alt = true}, first, 201},
        {"a label's mnemonic moves on to the control after it", first, 'F', u'f', {.alt = true}, files, 0},
        {"with Shift the letter is the same mnemonic", files, 'C', u'C', {.shift = true, .alt = true},
         GetDlgItem(main, IDC_BYCOUNT), IDC_BYCOUNT},
        {"Enter on a push button presses it, not OK", GetDlgItem(main, IDC_RESETALL), VK_RETURN, u'\r', {},
         GetDlgItem(main, IDC_RESETALL), IDC_RESETALL},
        {"Escape with no control focused still cancels", 0, VK_ESCAPE, 0x1B, {}, 0, IDCANCEL},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        SetFocus(step.focusBefore != 0 ? step.focusBefore : main);
        if (step.focusBefore == 0 && step.key == VK_ESCAPE) SetFocus(0);
        messages.clear();
        platform::input::postKey(step.key, step.character, step.modifiers);
        deliver();
        if (step.focusAfter != 0) {
            EXPECT_EQ(GetFocus(), step.focusAfter);
        }
        if (step.command != 0) {
            EXPECT_EQ(commands(step.command), 1);
        }
        if (step.key == VK_RETURN) {
            EXPECT_EQ(commands(IDOK), 0);
        }
    }
}

// Tab, Shift+Tab and mnemonics pass over a control that cannot take the
// focus: disabled or hidden, from its template or made so since; shown or
// enabled again, it is a stop once more.
TEST_F(Dialogs, TabAndMnemonicsPassOverDisabledAndHiddenControls) {
    const HWND main = CreateDialog(instance, "Tarvelin", 0, nullptr);
    ShowWindow(main, SW_SHOWNORMAL);
    auto add = [&](const char *text, DWORD style, int id) {
        return CreateWindow("BUTTON", text, WS_CHILD | BS_PUSHBUTTON | WS_TABSTOP | style, 0, 0, 40, 20, main,
                            static_cast<HMENU>(id), instance, nullptr);
    };
    const HWND first = add("&First", WS_VISIBLE, 201);
    const HWND greyed = add("&Greyed", WS_VISIBLE | WS_DISABLED, 202);
    const HWND unseen = add("&Unseen", 0, 203);
    const HWND disabledSince = add("&Since", WS_VISIBLE, 204);
    const HWND hiddenSince = add("&Hidden", WS_VISIBLE, 205);
    const HWND last = add("Las&t", WS_VISIBLE, 206);
    EnableWindow(disabledSince, FALSE);
    ShowWindow(hiddenSince, SW_HIDE);
    auto deliver = [] {
        MSG msg;
        PostMessage(0, WM_NULL, 0, 0);
        while (platform::WindowSystem::current().hasPosted() && GetMessage(&msg, 0, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    };
    const auto press = [&](HWND from, WORD key, char16_t character, platform::input::KeyModifiers modifiers) {
        SetFocus(from);
        messages.clear();
        platform::input::postKey(key, character, modifiers);
        deliver();
        return GetFocus();
    };
    const auto anyCommand = [&] {
        return std::any_of(messages.begin(), messages.end(), [](const Seen &s) { return s.message == WM_COMMAND; });
    };
    EXPECT_EQ(press(first, VK_TAB, 0, {}), last);
    EXPECT_EQ(press(last, VK_TAB, 0, {.shift = true}), first);
    for (const auto &[letter, name] : {std::pair{u'g', "greyed"}, {u'u', "unseen"}, {u's', "disabled since"},
                                       {u'h', "hidden since"}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(press(first, static_cast<WORD>(letter - u'a' + 'A'), letter, {.alt = true}), first);
        EXPECT_FALSE(anyCommand());
    }

    EnableWindow(greyed, TRUE);
    ShowWindow(unseen, SW_SHOWNORMAL);
    EnableWindow(disabledSince, TRUE);
    ShowWindow(hiddenSince, SW_SHOWNORMAL);
    std::vector<HWND> order;
    SetFocus(first);
    for (int i = 0; i < 5; ++i) order.push_back(press(GetFocus(), VK_TAB, 0, {}));
    EXPECT_EQ(order, (std::vector<HWND>{greyed, unseen, disabledSince, hiddenSince, last}));
}

// While a modal dialog runs, its owner takes no focus, even asked directly.
TEST_F(Dialogs, TheOwnerOfARunningDialogBoxTakesNoFocus) {
    const HWND main = CreateDialog(instance, "Tarvelin", 0, nullptr);
    ShowWindow(main, SW_SHOWNORMAL);
    HWND answer = 1;
    bool focusStayed = false;
    host.presentation().whenIdle([&] {
        const HWND box = platform::WindowSystem::current().activeWindow();
        answer = SetFocus(GetDlgItem(main, IDC_LISTDIFF));
        focusStayed = GetFocus() == GetDlgItem(box, IDOK);
        platform::input::postClick(GetDlgItem(box, IDOK));
    });
    DialogBox(instance, MAKEINTRESOURCE(IDD_ABOUT), main, CountingDlgProc);
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(focusStayed);
}

}  // namespace
