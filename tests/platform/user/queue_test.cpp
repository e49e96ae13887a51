// The message queue: what GetMessage answers, in which order, and waiting
// in the presentation.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "host_window.h"
#include "user/input.h"
#include "user/window_system.h"

namespace {

using testing_support::HostWindow;

// The calls run in the reverse of the order expected back: the window needs painting first, then
// the quit is asked for, then two messages are posted. A queue that merely answered by time of
// arrival would fail here.
TEST(Queue, PostedMessagesComeFirstThenQuitThenPaint) {
    HostWindow host;
    ShowWindow(host.handle(), SW_SHOWNORMAL);  // shown, so it needs painting
    PostQuitMessage(3);
    PostMessage(host.handle(), WM_USER + 1, 1, 0);
    PostMessage(host.handle(), WM_USER + 2, 2, 0);

    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 1);
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + 2);
    // GetMessage returns FALSE for the quit, yet still fills in msg, with the exit code in wParam.
    // The quit is used up by this, so the next call can go on to the paint.
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3);
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_PAINT);
    EXPECT_EQ(msg.hwnd, host.handle());
}

TEST(Queue, PaintComesUntilTheWindowIsPaintedThenTheLoopWaits) {
    HostWindow host;
    ShowWindow(host.handle(), SW_SHOWNORMAL);
    MSG msg;
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    ASSERT_EQ(msg.message, WM_PAINT);
    // Without this the window would still need painting, and the next GetMessage would answer
    // WM_PAINT again instead of waiting.
    DispatchMessage(&msg);  // DefWindowProc paints it

    bool waited = false;
    // The action runs inside the GetMessage below, once nothing is left to answer. It has to post
    // something, or the wait would end in WM_QUIT.
    host.presentation().whenIdle([&] {
        waited = true;
        PostMessage(host.handle(), WM_USER, 0, 0);
    });
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_TRUE(waited);
    EXPECT_EQ(msg.message, WM_USER);
}

TEST(Queue, TheLoopEndsWhenInputCanComeNoMore) {
    HostWindow host;
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));  // no action left: the presentation has ended
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_NE(msg.wParam, 0);
}

TEST(Queue, AWaitingSizeTakesTheLatestSizeInItsPlace) {
    HostWindow host;
    const HWND button = host.addButton(1, BS_PUSHBUTTON, "b");
    // This size keeps its place at the front but ends up carrying 30 x 40 from the last post. The
    // button's size stays apart, being for another window, so four posts give three messages.
    PostMessage(host.handle(), WM_SIZE, 0, MAKELPARAM(10, 20));
    PostMessage(host.handle(), WM_USER, 0, 0);
    PostMessage(button, WM_SIZE, 0, MAKELPARAM(1, 2));
    PostMessage(host.handle(), WM_SIZE, 0, MAKELPARAM(30, 40));

    std::vector<std::pair<UINT, LPARAM>> got;
    // Asking hasPosted first keeps GetMessage from being called on an empty queue, where it would
    // answer WM_QUIT.
    while (platform::WindowSystem::current().hasPosted()) {
        MSG msg;
        ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
        got.emplace_back(msg.message, msg.lParam);
    }
    EXPECT_EQ(got, (std::vector<std::pair<UINT, LPARAM>>{
                       {WM_SIZE, MAKELPARAM(30, 40)}, {WM_USER, 0}, {WM_SIZE, MAKELPARAM(1, 2)}}));
}

TEST(Queue, MessagesForADestroyedWindowAreDropped) {
    HostWindow host;
    const HWND button = host.addButton(1, BS_PUSHBUTTON, "b");
    PostMessage(button, WM_USER, 0, 0);
    DestroyWindow(button);
    // Posted messages come before a quit, so had the button's message survived, GetMessage would
    // return TRUE with it.
    PostQuitMessage(0);
    MSG msg;
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_FALSE(PostMessage(button, WM_USER, 0, 0));
}

TEST(Queue, TranslateMessageTypesTheKeysCharacterBeforeItsRelease) {
    HostWindow host;
    const HWND list = host.addListBox(5);
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("alpha"));
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("beta"));
    SetFocus(list);
    platform::input::postKey('B', u'b');
    MSG msg;
    std::vector<UINT> seen;
    // The quit waits behind the posted key messages, so the loop handles press, character and
    // release before it ends.
    PostQuitMessage(0);
    while (GetMessage(&msg, 0, 0, 0)) {
        seen.push_back(msg.message);
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
    // The typed b selects "beta", at index 1 counting from zero.
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
}

}  // namespace
