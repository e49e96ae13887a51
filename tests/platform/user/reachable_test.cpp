// Whether the user can reach a window: what it lies in counts, what owns it
// does not, and a modal dialog holds every window it does not own.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host_window.h"
#include "program_instance.h"
#include "resource.h"
#include "user/reachable.h"
#include "user/window_system.h"

namespace {

using testing_support::HostWindow;

class Reach : public ::testing::Test {
protected:
    void SetUp() override {
        instance = testing_support::loadProgramInstance();
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "Plain";
        ASSERT_NE(RegisterClass(&wc), 0);
        main = topLevel("main", 0);
    }

    // The style argument replaces the default rather than adding to it: 0 makes a hidden window,
    // and a disabled but shown one needs WS_VISIBLE | WS_DISABLED.
    HWND topLevel(const char *name, HWND owner, DWORD style = WS_VISIBLE) {
        return CreateWindow("Plain", name, WS_OVERLAPPED | WS_CAPTION | style, 0, 0, 200, 100, owner, 0, 0, nullptr);
    }
    // The parent may itself be one of these buttons, which is how the rows nest a control inside a
    // control.
    HWND child(HWND parent, DWORD style = WS_VISIBLE) {
        return CreateWindow("BUTTON", "child", WS_CHILD | style, 0, 0, 40, 20, parent, 0, 0, nullptr);
    }

    HostWindow host;
    HINSTANCE instance = 0;
    HWND main = 0;
};

TEST_F(Reach, WhatAWindowLiesInCountsWhatOwnsItDoesNot) {
    struct Row {
        const char *name;
        // A function rather than a handle, so that each row's windows are made only when the loop
        // comes to that row.
        std::function<HWND()> make;
        bool reachable;
    };
    const std::vector<Row> rows = {
        {"a window owned by a disabled window", [this] {
             const HWND owner = topLevel("owner", 0);
             // Only the owner is disabled. The owned window is itself shown and enabled, and lies
             // in nothing that isn't.
             EnableWindow(owner, FALSE);
             return topLevel("owned", owner);
         }, true},
        {"a shown control inside a hidden window", [this] { return child(child(main, 0)); }, false},
        {"an enabled control inside a disabled one", [this] {
             // The inner button is shown and enabled in its own right, so the answer has to come
             // from the one around it.
             return child(child(main, WS_VISIBLE | WS_DISABLED));
         }, false},
        {"a control of a disabled window", [this] {
             const HWND top = topLevel("disabled", 0, WS_VISIBLE | WS_DISABLED);
             return child(top);
         }, false},
        {"a control of a hidden window", [this] { return child(topLevel("hidden", 0, 0)); }, false},
        {"a hidden control", [this] { return child(main, 0); }, false},
        {"a disabled control", [this] { return child(main, WS_VISIBLE | WS_DISABLED); }, false},
        {"a control inside a control", [this] { return child(child(main)); }, true},
        {"a control of a shown window", [this] { return child(main); }, true},
        {"a shown window", [this] { return main; }, true},
        {"a window that is gone", [this] {
             const HWND gone = child(main);
             // The handle is returned after its window is destroyed, so the function is asked
             // about a handle that names no window any more.
             DestroyWindow(gone);
             return gone;
         }, false},
        {"no window", [] { return HWND{0}; }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(platform::userCanReach(row.make()), row.reachable);
    }
}

BOOL CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    // The value given to EndDialog becomes DialogBox's result, which the test below compares with
    // IDOK.
    if (message == WM_COMMAND && wParam == IDOK) EndDialog(dialog, IDOK);
    return FALSE;
}

// What the user can reach while the About box runs its loop, with the main
// window as its owner and with none.
TEST_F(Reach, AModalDialogHoldsEveryWindowItDoesNotOwn) {
    struct Row {
        const char *name;
        bool owned;  // the dialog box has the main window as its owner
    };
    // With no owner, the dialog has no window to disable, so the main window's control must be
    // held back by the running dialog alone.
    for (const Row &row : {Row{"with an owner", true}, Row{"with no owner", false}}) {
        SCOPED_TRACE(row.name);
        const HWND control = child(main);
        const HWND mainsPopup = topLevel("main's popup", main);
        const HWND other = topLevel("another window", 0);
        // The answers hold only while the dialog runs, so they are stored here and checked
        // afterwards. They start out false, so if the idle action never ran, the three EXPECT_TRUE
        // checks on the box would fail.
        struct Seen {
            bool control, mainsPopup, other, box, boxOk, boxsPopup;
        } seen{};
        // This is set up before DialogBox because that call does not return until the dialog ends.
        host.presentation().whenIdle([&] {
            const HWND box = platform::WindowSystem::current().activeWindow();
            // The values fill the members in the order they are declared, so the two lists must be
            // kept in step. The last one makes a popup owned by the box while the dialog is
            // already running.
            seen = {platform::userCanReach(control),    platform::userCanReach(mainsPopup),
                    platform::userCanReach(other),      platform::userCanReach(box),
                    platform::userCanReach(GetDlgItem(box, IDOK)),
                    platform::userCanReach(topLevel("the box's popup", box))};
            // This reaches AboutProc directly and ends the dialog; without it DialogBox would not
            // return IDOK.
            SendMessage(box, WM_COMMAND, IDOK, 0);
        });
        ASSERT_EQ(DialogBox(instance, MAKEINTRESOURCE(IDD_ABOUT), row.owned ? main : 0, AboutProc), IDOK);
        EXPECT_FALSE(seen.control);
        EXPECT_FALSE(seen.mainsPopup) << "an owned window the dialog did not disable";
        EXPECT_FALSE(seen.other);
        EXPECT_TRUE(seen.box);
        EXPECT_TRUE(seen.boxOk);
        EXPECT_TRUE(seen.boxsPopup);
        // The loop over, everything is within reach again.
        EXPECT_TRUE(platform::userCanReach(control));
        // Both windows were enabled throughout, so they come back within reach simply because the
        // dialog is no longer running.
        EXPECT_TRUE(platform::userCanReach(mainsPopup));
        EXPECT_TRUE(platform::userCanReach(other));
    }
}

}  // namespace
