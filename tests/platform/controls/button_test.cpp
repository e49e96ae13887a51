// Buttons: what a click does, by style.
#include <windows.h>

#include <gtest/gtest.h>

#include "host_window.h"
#include "user/input.h"

namespace {

using testing_support::HostWindow;

TEST(Button, AutoCheckBoxTogglesBeforeItsParentHears) {
    HostWindow host;
    const HWND box = host.addButton(109, BS_AUTOCHECKBOX | WS_TABSTOP, "by &name");
    std::vector<LRESULT> checkSeenByParent;
    host.onCommand = [&](const testing_support::Notification &n) {
        if (n.id == 109) checkSeenByParent.push_back(SendMessage(n.from, BM_GETCHECK, 0, 0));
    };
    platform::input::clickControl(box);
    platform::input::clickControl(box);
    EXPECT_EQ(checkSeenByParent, (std::vector<LRESULT>{1, 0}));
    ASSERT_EQ(host.notifications().size(), 2u);
    EXPECT_EQ(host.notifications()[0].code, BN_CLICKED);
    EXPECT_EQ(host.notifications()[0].from, box);
    EXPECT_EQ(GetFocus(), box);
}

TEST(Button, ClickResultsByStyle) {
    struct Row {
        const char *name;
        DWORD style;
        bool notifies;
        LRESULT checkAfterClick;
        LRESULT checkAfterSet;  // after BM_SETCHECK 1
    };
    const Row rows[] = {
        {"push button", BS_PUSHBUTTON, true, 0, 0},
        {"check box (not automatic)", BS_CHECKBOX, true, 0, 1},
        {"auto check box", BS_AUTOCHECKBOX, true, 1, 1},
        {"auto radio button", BS_AUTORADIOBUTTON, true, 1, 1},
        {"group box", BS_GROUPBOX, false, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        HostWindow host;
        const HWND button = host.addButton(42, row.style, "text");
        platform::input::clickControl(button);
        EXPECT_EQ(!host.notifications().empty(), row.notifies);
        EXPECT_EQ(SendMessage(button, BM_GETCHECK, 0, 0), row.checkAfterClick);
        SendMessage(button, BM_SETCHECK, 0, 0);
        SendMessage(button, BM_SETCHECK, 1, 0);
        EXPECT_EQ(SendMessage(button, BM_GETCHECK, 0, 0), row.checkAfterSet);
    }
}

TEST(Button, ReleaseOutsideIsNoClick) {
    HostWindow host;
    const HWND button = host.addButton(101, BS_PUSHBUTTON, "&List differences");
    SendMessage(button, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
    SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(500, 5));
    EXPECT_TRUE(host.notifications().empty());
}

TEST(Button, SpaceBarClicksTheFocusedBox) {
    HostWindow host;
    const HWND box = host.addButton(110, BS_AUTOCHECKBOX | WS_TABSTOP, "by &count");
    SetFocus(box);
    SendMessage(box, WM_KEYDOWN, VK_SPACE, 0);
    SendMessage(box, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), 1);
    ASSERT_EQ(host.notifications().size(), 1u);
    EXPECT_EQ(host.notifications()[0].id, 110);
}

}  // namespace
