// The About box, opened as the program opens it.
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "host_window.h"
#include "program_instance.h"
#include "resource.h"
#include "shell.h"
#include "user/input.h"
#include "user/window_system.h"

namespace {

using testing_support::HostWindow;

// Filled while the box is open, because its controls are gone once DialogBox has returned.
struct Shown {
    std::string date, time;
};

class AboutBox : public ::testing::Test {
protected:
    void SetUp() override { instance = testing_support::loadProgramInstance(); }

    // This is whichever window is active, so it means the About box only while that box is open;
    // the steps below call it from inside the dialog's loop.
    static HWND box() { return platform::WindowSystem::current().activeWindow(); }
    static std::string text(int id) {
        char buffer[64] = "";
        GetDlgItemText(box(), id, buffer, sizeof buffer);
        return buffer;
    }

    HostWindow host;
    HINSTANCE instance = 0;
};

TEST_F(AboutBox, ShowsTheBuildDateAndTimeAndClosesOnlyOnOk) {
    Shown shown;
    bool openAfterOthers = false;
    // DialogBox returns only when the box ends, so the steps are queued first and run while it
    // waits for input.
    host.presentation().whenIdle([&] {
        shown = {text(IDC_DATE), text(IDC_TIME)};
        // Cancel (what Escape sends), a close request and other commands are ignored.
        PostMessage(box(), WM_COMMAND, IDCANCEL, 0);
        // 3 is neither IDOK (1) nor IDCANCEL (2).
        PostMessage(box(), WM_COMMAND, 3, 0);
        PostMessage(box(), WM_COMMAND, IDC_FRAME, 0);
        platform::input::postKey(VK_ESCAPE);
        platform::input::postClose(box());
    });
    host.presentation().whenIdle([&] {
        // Had one of the earlier requests closed the box, the host would be active again or the
        // handle dead.
        openAfterOthers = box() != host.handle() && IsWindow(box());
        platform::input::postClick(GetDlgItem(box(), IDOK));
    });
    EXPECT_EQ(DialogBox(instance, MAKEINTRESOURCE(IDD_ABOUT), host.handle(), AboutDlgProc), 1);
    EXPECT_TRUE(openAfterOthers);
    // Shows that both steps ran, so the checks are not made on an unfilled Shown.
    EXPECT_EQ(host.presentation().pendingActions(), 0u);
    // The optional character before the digit admits a one-digit day padded with a space, the form
    // __DATE__ uses.
    EXPECT_TRUE(std::regex_match(shown.date, std::regex("(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [ 123]?\\d \\d{4}")))
        << shown.date;
    EXPECT_TRUE(std::regex_match(shown.time, std::regex("\\d\\d:\\d\\d:\\d\\d"))) << shown.time;
}

TEST_F(AboutBox, ShowsTheSameTextsEachTime) {
    Shown first, second;
    // A fresh box is opened each time, so the second pass shows whether the first left anything
    // behind.
    for (Shown *shown : {&first, &second}) {
        host.presentation().whenIdle([&, shown] {
            *shown = {text(IDC_DATE), text(IDC_TIME)};
            platform::input::postClick(GetDlgItem(box(), IDOK));
        });
        EXPECT_EQ(DialogBox(instance, MAKEINTRESOURCE(IDD_ABOUT), host.handle(), AboutDlgProc), 1);
    }
    EXPECT_EQ(first.date, second.date);
    EXPECT_EQ(first.time, second.time);
    // The comparisons above would also hold if the control were never filled and kept one fixed
    // text.
    EXPECT_NE(first.date, "Text");
}

TEST_F(AboutBox, ItsProcedureAnswersZeroToEverything) {
    // Created modeless, so the procedure can be called directly without a dialog loop waiting for
    // input.
    const HWND dialog = CreateDialog(instance, MAKEINTRESOURCE(IDD_ABOUT), host.handle(), AboutDlgProc);
    ASSERT_NE(dialog, 0);
    for (UINT message : {static_cast<UINT>(WM_INITDIALOG), static_cast<UINT>(WM_PAINT), static_cast<UINT>(WM_USER)})
        EXPECT_EQ(AboutDlgProc(dialog, message, 0, 0), 0);
    EXPECT_EQ(AboutDlgProc(dialog, WM_COMMAND, IDOK, 0), 0);
    // No DialogBox call is there to take this box down, so the test does it.
    DestroyWindow(dialog);
}

}  // namespace
