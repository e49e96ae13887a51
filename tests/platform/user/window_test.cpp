// Windows: creation order, destruction, handles, showing and the focus.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host_window.h"
#include "user/window_system.h"

namespace {

using testing_support::HostWindow;

// Exercises window creation, destruction, IDs, handles and focus through the Windows API, checking
// return values and the order in which messages arrive. The fixture registers a class whose
// procedure appends the messages it traces to `recorded`, reaching it through this pointer because
// a window procedure gets no fixture argument. The focus notification test instead installs a
// presentation that logs its changes.
std::vector<std::string> *events = nullptr;

// Text is read straight from the window object, so windowOf must still find the window during
// WM_NCDESTROY.
LRESULT CALLBACK RecordingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (events == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);  // the fixture is going
    const std::string text = platform::windowOf(hwnd)->text;  // not WM_GETTEXT, which comes here too
    switch (message) {
    case WM_CREATE: events->push_back(std::string("create ") + reinterpret_cast<CREATESTRUCT *>(lParam)->lpszName); break;
    case WM_DESTROY: events->push_back(std::string("destroy ") + text); break;
    case WM_NCDESTROY: events->push_back(std::string("ncdestroy ") + text); break;
    case WM_SETFOCUS: events->push_back(std::string("setfocus ") + text); break;
    case WM_KILLFOCUS: events->push_back(std::string("killfocus ") + text); break;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

class Windows : public ::testing::Test {
protected:
    void SetUp() override {
        events = &recorded;
        WNDCLASS wc{};
        wc.lpfnWndProc = RecordingProc;
        wc.lpszClassName = "Recording";
        // Class names must be unique, so with several tests in one process this passes only when
        // the previous test's registration has gone.
        ASSERT_NE(RegisterClass(&wc), 0);
    }
    // Members are destroyed in reverse order, `recorded` before `host`, so a message sent while
    // the host goes must not reach the vector.
    void TearDown() override { events = nullptr; }

    // A non-zero parent adds WS_CHILD, which makes the menu argument the child's ID. The class
    // name's case differs from the registered one on purpose of matching: names compare without
    // regard to case.
    HWND make(const char *name, HWND parent, int id = 0, DWORD style = WS_VISIBLE) {
        if (parent != 0) style |= WS_CHILD;
        return CreateWindow("recording", name, style, 0, 0, 50, 20, parent, static_cast<HMENU>(id), 0, nullptr);
    }

    HostWindow host;
    std::vector<std::string> recorded;
};

TEST_F(Windows, DestroyingAParentTakesItsChildrenAndOwnedWindows) {
    const HWND top = make("top", 0);
    const HWND child = make("child", top, 1);
    const HWND grandchild = make("grandchild", child, 2);
    // WS_POPUP without WS_CHILD makes `top` the owner, not the parent.
    const HWND owned = CreateWindow("Recording", "owned", WS_POPUP, 0, 0, 1, 1, top, 0, 0, nullptr);
    recorded.clear();
    EXPECT_TRUE(DestroyWindow(top));
    // The owned window is gone completely before `top` gets WM_DESTROY. Within the tree WM_DESTROY
    // runs from parent to child and WM_NCDESTROY back from child to parent.
    EXPECT_EQ(recorded, (std::vector<std::string>{"destroy owned", "ncdestroy owned", "destroy top", "destroy child",
                                                  "destroy grandchild", "ncdestroy grandchild", "ncdestroy child",
                                                  "ncdestroy top"}));
    for (HWND h : {top, child, grandchild, owned}) EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(Windows, ChildrenAreFoundByIdAndNamedByText) {
    const HWND top = make("top", 0);
    const HWND first = make("first", top, 7);
    make("second", top, 8);
    EXPECT_EQ(GetDlgItem(top, 7), first);
    EXPECT_EQ(GetDlgCtrlID(first), 7);
    EXPECT_EQ(GetDlgItem(top, 9), 0);
    EXPECT_EQ(GetParent(first), top);
    SetDlgItemText(top, 8, "renamed");
    char text[8];
    EXPECT_EQ(GetDlgItemText(top, 8, text, sizeof text), 7);
    EXPECT_STREQ(text, "renamed");
    EXPECT_EQ(GetDlgItemText(top, 8, text, 4), 3);  // cut to the buffer, NUL included
    EXPECT_STREQ(text, "ren");
    EXPECT_EQ(SendDlgItemMessage(top, 99, WM_GETTEXTLENGTH, 0, 0), 0);  // no such item

    // Of two children with one ID the first made answers, the other once it has gone.
    const HWND twin = make("twin", top, 7);
    // It stands behind the twins, so removing one would expose an ID list that had shifted against
    // the list of children.
    const HWND third = make("third", top, 10);
    EXPECT_EQ(GetDlgItem(top, 7), first);
    EXPECT_TRUE(DestroyWindow(first));
    EXPECT_EQ(GetDlgItem(top, 7), twin);
    EXPECT_EQ(GetDlgItem(top, 10), third) << "the IDs stay in step with the children";
    EXPECT_TRUE(DestroyWindow(twin));
    EXPECT_EQ(GetDlgItem(top, 7), 0);
    EXPECT_EQ(GetDlgItemText(top, 8, text, sizeof text), 7) << "the second, still there";
}

TEST_F(Windows, HandlesAreReusedSoTheTableNeverRunsOut) {
    const std::size_t before = platform::WindowSystem::current().windowCount();
    // 100,000 rounds exceed the 65,536 values of 16 bits, so a table with 16-bit handles passes
    // only by using freed ones again.
    for (int i = 0; i < 100000; ++i) {
        const HWND w = CreateWindow("BUTTON", "b", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr);
        ASSERT_NE(w, 0) << "window " << i;
        ASSERT_TRUE(DestroyWindow(w));
    }
    EXPECT_EQ(platform::WindowSystem::current().windowCount(), before);
}

TEST_F(Windows, AFreedHandleIsNotHandedOutAgainAtOnce) {
    const HWND a = make("a", 0);
    DestroyWindow(a);
    const HWND b = make("b", 0);
    // Were the value reused here, IsWindow(a) would answer for `b` and a stale handle would reach
    // the wrong window.
    EXPECT_NE(a, b);
    EXPECT_FALSE(IsWindow(a));
}

TEST_F(Windows, FocusMovesWithKillFocusFirst) {
    const HWND top = make("top", 0);
    const HWND one = make("one", top, 1);
    const HWND two = make("two", top, 2);
    SetFocus(one);
    recorded.clear();
    EXPECT_EQ(SetFocus(two), one);
    EXPECT_EQ(GetFocus(), two);
    EXPECT_EQ(recorded, (std::vector<std::string>{"killfocus one", "setfocus two"}));
    DestroyWindow(two);
    // Destroying the holder leaves no focus; it does not pass to the parent or to `one`.
    EXPECT_EQ(GetFocus(), 0);
}

// The user comes back to a window: the control that had the focus keeps it.
TEST_F(Windows, ActivatingAWindowKeepsTheFocusOfItsControl) {
    const HWND top = make("top", 0);
    const HWND one = make("one", top, 1);
    SetFocus(one);
    recorded.clear();
    SendMessage(top, WM_ACTIVATE, 1, 0);
    EXPECT_EQ(GetFocus(), one);
    // front() is evaluated only when the expectation fails, and then the vector has an element.
    EXPECT_TRUE(recorded.empty()) << recorded.front();
    // With the focus elsewhere, the window takes it.
    const HWND other = make("other", 0);
    SetFocus(other);
    SendMessage(top, WM_ACTIVATE, 1, 0);
    EXPECT_EQ(GetFocus(), top);
}

// A presentation that records which window each change was about.
class ChangeLog : public platform::HeadlessPresentation {
public:
    void windowChanged(HWND window, platform::WindowChange change) override {
        log.emplace_back(window, change);
        // The base class is still told, so that logging does not replace its own handling.
        HeadlessPresentation::windowChanged(window, change);
    }
    std::vector<std::pair<HWND, platform::WindowChange>> log;
};

// Both the control that loses the focus and the one that gains it are drawn
// again: the mark moves, it is not left on the first.
TEST(Focus, ThePresentationHearsOfTheWindowThatLostItAndTheOneThatGainedIt) {
    auto presentation = std::make_unique<ChangeLog>();
    // Taken before the move: the host then owns the object, which stays at the same address.
    ChangeLog &changes = *presentation;
    HostWindow host(std::move(presentation));
    const HWND one = host.addButton(1, BS_PUSHBUTTON | WS_TABSTOP, "one");
    const HWND two = host.addButton(2, BS_PUSHBUTTON | WS_TABSTOP, "two");
    SetFocus(one);
    changes.log.clear();
    SetFocus(two);
    // Counts exact pairs, so other kinds of change are ignored, and an expected 1 catches both a
    // missed and a repeated notice.
    auto told = [&](HWND window) {
        return std::count(changes.log.begin(), changes.log.end(), std::pair{window, platform::WindowChange::Focus});
    };
    EXPECT_EQ(told(one), 1);
    EXPECT_EQ(told(two), 1);
}

TEST_F(Windows, ShowingATopLevelWindowGivesItTheFocus) {
    // Style 0 leaves out WS_VISIBLE, while the child below has it by default and waits only for
    // its parent.
    const HWND top = make("top", 0, 0, 0);
    EXPECT_FALSE(IsWindowVisible(top));
    const HWND child = make("child", top, 1);
    EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
    ShowWindow(top, SW_SHOWNORMAL);
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_EQ(GetFocus(), top);
}

TEST_F(Windows, UnknownClassesAndMissingParentsMakeNoWindow) {
    EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_VISIBLE, 0, 0, 1, 1, 0, 0, 0, nullptr), 0);
    // The parent value stands for a handle that no window has; a WS_CHILD window needs a living
    // parent.
    EXPECT_EQ(CreateWindow("BUTTON", "", WS_CHILD, 0, 0, 1, 1, 0x7777, 0, 0, nullptr), 0);
    WNDCLASS wc{};
    wc.lpfnWndProc = RecordingProc;
    wc.lpszClassName = "RECORDING";  // names compare without regard to case
    EXPECT_EQ(RegisterClass(&wc), 0);
}

}  // namespace
