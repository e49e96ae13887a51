// Which control a window is, as both presentations tell it: by the state its
// control made and by its style, never by the style alone.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/control_kind.h"
#include "controls/listbox.h"
#include "host_window.h"

namespace {

using platform::ControlKind;
using testing_support::HostWindow;

// A class of the program's that hands every message to the list box.
LRESULT CALLBACK HandsOnToListBox(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return platform::ListBoxWndProc(hwnd, message, wParam, lParam);
}

struct Row {
    const char *className;
    DWORD style;
    ControlKind expected;
};

const std::vector<Row> rows = {
    // The program's own classes are no control, whatever bits their style has.
    {"Plain", BS_AUTOCHECKBOX, ControlKind::Other},
    {"Plain", SS_ICON, ControlKind::Other},
    {"HandsOn", 0, ControlKind::ListBox},
    {"LISTBOX", LBS_NOTIFY | LBS_SORT | LBS_USETABSTOPS, ControlKind::ListBox},
    {"BUTTON", BS_PUSHBUTTON, ControlKind::PushButton},
    {"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, ControlKind::DefaultPushButton},
    {"BUTTON", BS_CHECKBOX, ControlKind::CheckBox},
    {"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP, ControlKind::CheckBox},
    {"BUTTON", BS_3STATE, ControlKind::CheckBox},
    {"BUTTON", BS_AUTO3STATE, ControlKind::CheckBox},
    {"BUTTON", BS_RADIOBUTTON, ControlKind::RadioButton},
    {"BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, ControlKind::RadioButton},
    {"BUTTON", BS_GROUPBOX, ControlKind::GroupBox},
    {"BUTTON", 0x08, ControlKind::Other},  // BS_USERBUTTON
    {"BUTTON", 0x0A, ControlKind::Other},
    {"BUTTON", 0x0F, ControlKind::Other},
    {"STATIC", SS_LEFT, ControlKind::StaticText},
    {"STATIC", SS_CENTER, ControlKind::StaticText},
    {"STATIC", SS_RIGHT | 0x80, ControlKind::StaticText},  // SS_NOPREFIX
    {"STATIC", 0x04, ControlKind::StaticText},             // SS_BLACKRECT: a static that shows no text
    {"STATIC", SS_ICON, ControlKind::StaticIcon},
    {"STATIC", SS_ICON | 0x80, ControlKind::StaticIcon},
};

TEST(ControlKind, TheControlsStateAndStyleTellTheKind) {
    HostWindow host;
    WNDCLASS plain{};
    plain.lpfnWndProc = DefWindowProc;
    plain.lpszClassName = "Plain";
    ASSERT_NE(RegisterClass(&plain), 0);
    WNDCLASS handsOn{};
    handsOn.lpfnWndProc = HandsOnToListBox;
    handsOn.lpszClassName = "HandsOn";
    ASSERT_NE(RegisterClass(&handsOn), 0);

    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.className) + " style " + std::to_string(row.style));
        const HWND window = CreateWindow(row.className, "text", WS_CHILD | WS_VISIBLE | row.style, 0, 0, 40, 20,
                                         host.handle(), 0, 0, nullptr);
        ASSERT_NE(window, 0);
        EXPECT_EQ(platform::controlKind(window), row.expected);
    }
}

TEST(ControlKind, NoWindowIsNoControl) {
    HostWindow host;
    const HWND button = host.addButton(1, BS_PUSHBUTTON, "OK");
    ASSERT_EQ(platform::controlKind(button), ControlKind::PushButton);
    DestroyWindow(button);
    EXPECT_EQ(platform::controlKind(button), ControlKind::Other);
    EXPECT_EQ(platform::controlKind(0), ControlKind::Other);
    EXPECT_EQ(platform::controlKind(host.handle()), ControlKind::Other);
}

}  // namespace
