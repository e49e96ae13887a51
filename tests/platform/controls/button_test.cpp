// Buttons: what a click does, by style.
#include <windows.h>

#include <gtest/gtest.h>

#include "host_window.h"
#include "user/input.h"

namespace {

using testing_support::HostWindow;

// Sends mouse and key messages to button windows of several styles and reads back what came of
// them: the check from BM_GETCHECK, the pushed bit from BM_GETSTATE and the notifications the
// HostWindow recorded for the parent. A test either makes a fresh host for each row of a table, so
// that no focus, check or notification carries over, or keeps one host through a series of steps
// that build on each other. platform::input::clickControl stands for a whole click; where press
// and release matter apart, the tests send the two messages themselves.
TEST(Button, AutoCheckBoxTogglesBeforeItsParentHears) {
    HostWindow host;
    const HWND box = host.addButton(109, BS_AUTOCHECKBOX | WS_TABSTOP, "by &name");
    std::vector<LRESULT> checkSeenByParent;
    // The box is asked from inside the notification, so the vector holds the check at the moment
    // the parent hears of it. Two clicks must give 1, 0; a box that toggled only after telling its
    // parent would give 0, 1.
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
        // The click has left the automatic boxes checked, so the check is cleared first; without
        // this a BM_SETCHECK that did nothing would still read back as 1.
        SendMessage(button, BM_SETCHECK, 0, 0);
        SendMessage(button, BM_SETCHECK, 1, 0);
        EXPECT_EQ(SendMessage(button, BM_GETCHECK, 0, 0), row.checkAfterSet);
    }
}

// The button is 120 x 24: a release clicks it only within those pixels.
TEST(Button, OnlyAReleaseInsideClicks) {
    struct Row {
        const char *name;
        int x, y;
        bool clicks;
    };
    const std::vector<Row> rows = {
        {"far to the right", 500, 5, false},
        {"one pixel past the right edge", 120, 5, false},
        {"one pixel below", 5, 24, false},
        {"left of it", -1, 5, false},
        {"above it", 5, -1, false},
        {"the last pixel inside", 119, 23, true},
        {"the first pixel", 0, 0, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        HostWindow host;
        const HWND button = host.addButton(101, BS_PUSHBUTTON, "&List differences");
        // The press is inside in every row, so only the place of the release decides.
        SendMessage(button, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
        // Each coordinate travels in 16 bits, so -1 arrives as 0xFFFF; read as signed it lies left
        // of the button or above it.
        SendMessage(button, WM_LBUTTONUP, 0, MAKELPARAM(row.x, row.y));
        EXPECT_EQ(host.notifications().size(), row.clicks ? 1u : 0u);
        EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << "let go";
    }
}

// A press that loses the focus before it is let go is no click: Space held
// on a button, then Tab, then Space let go.
TEST(Button, APressThatLosesTheFocusIsNoClick) {
    HostWindow host;
    const HWND button = host.addButton(102, BS_PUSHBUTTON | WS_TABSTOP, "&Reset all");
    const HWND other = host.addButton(110, BS_AUTOCHECKBOX | WS_TABSTOP, "by &count");
    SetFocus(button);
    SendMessage(button, WM_KEYDOWN, VK_SPACE, 0);
    // Shows that Space did push the button, without which the check after the focus moves would
    // prove nothing.
    EXPECT_NE(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    SetFocus(other);
    EXPECT_EQ(SendMessage(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0) << "shown let go as the focus leaves";
    // Sent straight to the first button although the focus has left it, because this is the button
    // that must have forgotten the press.
    SendMessage(button, WM_KEYUP, VK_SPACE, 0);
    EXPECT_TRUE(host.notifications().empty());
}

// What each click of an automatic box makes of its check.
TEST(Button, AutomaticBoxesGoRoundTheirStates) {
    struct Row {
        const char *name;
        DWORD style;
        std::vector<LRESULT> checks;  // after each click
    };
    const std::vector<Row> rows = {
        {"auto check box: checked, unchecked", BS_AUTOCHECKBOX, {1, 0, 1}},
        {"auto three-state: checked, indeterminate, unchecked", BS_AUTO3STATE, {1, 2, 0, 1}},
        {"auto radio button stays checked", BS_AUTORADIOBUTTON, {1, 1}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        HostWindow host;
        const HWND box = host.addButton(42, row.style, "box");
        std::vector<LRESULT> checks;
        // The length of the expected list sets the number of clicks: the three-state box gets
        // four, the last to show that it starts its round again at 1.
        for (std::size_t i = 0; i < row.checks.size(); ++i) {
            platform::input::clickControl(box);
            checks.push_back(SendMessage(box, BM_GETCHECK, 0, 0));
        }
        EXPECT_EQ(checks, row.checks);
    }
}

// Two groups of auto radio buttons, each opened by WS_GROUP: a click checks
// its button and clears the others of its own group, the first included,
// and leaves the other group alone.
TEST(Button, AnAutoRadioButtonClearsTheRestOfItsGroupOnly) {
    HostWindow host;
    const HWND a1 = host.addButton(1, BS_AUTORADIOBUTTON | WS_GROUP, "a1");
    const HWND a2 = host.addButton(2, BS_AUTORADIOBUTTON, "a2");
    const HWND a3 = host.addButton(3, BS_AUTORADIOBUTTON, "a3");
    const HWND b1 = host.addButton(4, BS_AUTORADIOBUTTON | WS_GROUP, "b1");
    const HWND b2 = host.addButton(5, BS_AUTORADIOBUTTON, "b2");
    const std::vector<HWND> all = {a1, a2, a3, b1, b2};
    auto checks = [&] {
        std::vector<LRESULT> c;
        for (HWND h : all) c.push_back(SendMessage(h, BM_GETCHECK, 0, 0));
        return c;
    };
    struct Step {
        HWND click;
        std::vector<LRESULT> after;
    };
    // Each step starts from the checks the one before left. Clicking a3 clears the earlier a1 and
    // leaves b2 set, giving 0, 0, 1, 0, 1; a2 then clears the later a3, so the clearing has to
    // reach both ways within the group.
    const std::vector<Step> steps = {
        {a1, {1, 0, 0, 0, 0}}, {b2, {1, 0, 0, 0, 1}}, {a3, {0, 0, 1, 0, 1}},
        {a2, {0, 1, 0, 0, 1}}, {b1, {0, 1, 0, 1, 0}}, {a1, {1, 0, 0, 1, 0}},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("click " + std::to_string(i + 1));
        platform::input::clickControl(steps[i].click);
        EXPECT_EQ(checks(), steps[i].after);
    }
}

TEST(Button, SpaceBarClicksTheFocusedBox) {
    HostWindow host;
    const HWND box = host.addButton(110, BS_AUTOCHECKBOX | WS_TABSTOP, "by &count");
    SetFocus(box);
    SendMessage(box, WM_KEYDOWN, VK_SPACE, 0);
    SendMessage(box, WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(SendMessage(box, BM_GETCHECK, 0, 0), 1);
    // One press and release make a single notification, not one for each message.
    ASSERT_EQ(host.notifications().size(), 1u);
    EXPECT_EQ(host.notifications()[0].id, 110);
}

}  // namespace
