// What the user does through Qt reaches the platform as its messages, and
// only so: clicks at their client position, keys at the platform's focus,
// scrolling as the list's top index, the menu as WM_COMMAND, the window
// manager's close as the system menu's.
#include <windows.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <string>
#include <vector>

#include "controls/listbox.h"
#include "presentation/qt/button_widget.h"
#include "presentation/qt/list_box_widget.h"
#include "presentation/qt/top_level_widget.h"
#include "qt_windows.h"
#include "resource.h"
#include "user/dialog_keys.h"
#include "user/window_system.h"

namespace {

using platform::qt::ButtonWidget;
using platform::qt::ListBoxWidget;
using platform::qt::TopLevelWidget;
using testing_support::QtWindows;

// Each test puts the controls in a known state with Win32 calls, delivers a Qt event to a widget,
// runs pump(), and reads the outcome back from the platform side: messages to the control,
// GetFocus, the recorded `commands`, or the clipboard. The pump between event and check matters,
// because input may only post a message, as the close request does. Where Qt keeps a copy of the
// same state, such as the scroll bar's value or the focus widget, the tests compare it with the
// platform's answer. The windows, the pump and the command record come from QtWindows.
class Input : public QtWindows {
protected:
    // Numbering from 100 keeps the texts equally long: fill(id, 3) adds item100, item101 and
    // item102, each with a second column after the tab. Rows are appended, so a row's index is its
    // number less 100 only in a list that was empty.
    void fill(int id, int count) {
        for (int i = 0; i < count; ++i) {
            const std::string text = "item" + std::to_string(100 + i) + "\tdata";
            SendDlgItemMessage(main(), id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        pump();
    }
    // lParam is fixed at 0, so a message that carries a pointer, such as LB_ADDSTRING, has to go
    // through SendDlgItemMessage directly.
    LRESULT send(int id, UINT message, WPARAM wParam = 0) { return SendDlgItemMessage(main(), id, message, wParam, 0); }
    // Asks the window for its own focus child, which Qt knows even while the window is not the
    // active one.
    QWidget *focusedWidget() const { return widgetOf(main())->focusWidget(); }
};

TEST_F(Input, ClickOnARowSelectsThatRowBelowTheTopIndex) {
    fill(IDC_BEFORE, 20);
    send(IDC_BEFORE, LB_SETTOPINDEX, 5);
    pump();
    auto *list = widgetAs<ListBoxWidget>(IDC_BEFORE);
    const int rowHeight = send(IDC_BEFORE, LB_GETITEMHEIGHT);
    // The click lands in the middle of the third visible row: 2.5 row heights down, with the top
    // index at 5, is row 5 + 2 = 7. It goes to the viewport, where a Qt scroll area receives its
    // mouse input.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, 2 * rowHeight + rowHeight / 2));
    pump();
    EXPECT_EQ(send(IDC_BEFORE, LB_GETCURSEL), 7);
    EXPECT_EQ(GetFocus(), item(IDC_BEFORE));
    EXPECT_EQ(focusedWidget(), list) << "Qt's focus follows the platform's";
}

TEST_F(Input, ScrollingMovesTheTopIndex) {
    fill(IDC_AFTER, 20);
    auto *list = widgetAs<ListBoxWidget>(IDC_AFTER);
    list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    pump();
    // From top index 0, one page step must land exactly on the count of whole rows, so a row that
    // is only partly visible does not count towards the page.
    EXPECT_EQ(send(IDC_AFTER, LB_GETTOPINDEX), list->wholeRows());

    // An angle delta of +120 is one wheel notch away from the user, which scrolls up. The check
    // asks only for a smaller top index, not for a number of rows per notch.
    QWheelEvent wheel(QPointF(10, 10), list->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
    pump();
    EXPECT_LT(send(IDC_AFTER, LB_GETTOPINDEX), list->wholeRows()) << "the wheel scrolled back up";
    EXPECT_EQ(list->verticalScrollBar()->value(), send(IDC_AFTER, LB_GETTOPINDEX));
}

TEST_F(Input, ClickTogglesACheckBoxOncePerClick) {
    auto *box = widgetAs<ButtonWidget>(IDC_BYCOUNT);
    ASSERT_NE(box, nullptr);
    // The sequence 1, 0, 1 shows one toggle per click: if Qt and the platform both flipped the
    // box, the first pass would already read 0. Clearing `commands` in each pass makes the
    // comparison demand exactly one command.
    for (LRESULT expected : {1, 0, 1}) {
        commands.clear();
        QTest::mouseClick(box, Qt::LeftButton);
        pump();
        EXPECT_EQ(send(IDC_BYCOUNT, BM_GETCHECK), expected);
        EXPECT_EQ(commands, std::vector<WPARAM>{IDC_BYCOUNT});
    }
    // A press that ends outside the box is no click.
    QTest::mousePress(box, Qt::LeftButton);
    QTest::mouseRelease(box, Qt::LeftButton, {}, QPoint(box->width() + 20, 2));
    pump();
    // The loop left the box checked, so a press wrongly taken for a click would read 0 here.
    EXPECT_EQ(send(IDC_BYCOUNT, BM_GETCHECK), 1);
}

TEST_F(Input, SpaceTogglesTheFocusedCheckBox) {
    SetFocus(item(IDC_BYNAME));
    pump();
    // The key goes to the top-level widget, not to the check box, so the toggle shows that the
    // platform's focus decides who gets it.
    QTest::keyClick(widgetOf(main()), Qt::Key_Space);
    pump();
    EXPECT_EQ(send(IDC_BYNAME, BM_GETCHECK), 1);
    EXPECT_EQ(commands, std::vector<WPARAM>{IDC_BYNAME});
}

TEST_F(Input, TabMovesThePlatformFocusAndQtFollows) {
    SetFocus(item(IDC_LISTDIFF));
    pump();
    // The expected control is asked of the platform instead of being named, so the test holds if
    // the tab order of the template changes.
    const HWND expected = platform::nextTabStop(main(), item(IDC_LISTDIFF), true);
    QTest::keyClick(widgetOf(item(IDC_LISTDIFF)), Qt::Key_Tab);
    pump();
    EXPECT_EQ(GetFocus(), expected);
    EXPECT_EQ(focusedWidget(), widgetOf(expected));

    // Qt reports Shift+Tab as its own key, Key_Backtab, with the shift modifier still set.
    QTest::keyClick(widgetOf(expected), Qt::Key_Backtab, Qt::ShiftModifier);
    pump();
    EXPECT_EQ(GetFocus(), item(IDC_LISTDIFF));
    EXPECT_EQ(focusedWidget(), widgetOf(item(IDC_LISTDIFF)));
}

TEST_F(Input, AltLetterPressesTheControlOfThatMnemonic) {
    SetFocus(item(IDC_LISTDIFF));
    pump();
    // The focus rests on another control, so only the mnemonic can reach the check box. `commands`
    // is not cleared between the two keys, so the last check covers their order as well.
    QTest::keyClick(widgetOf(main()), Qt::Key_N, Qt::AltModifier);
    pump();
    EXPECT_EQ(send(IDC_BYNAME, BM_GETCHECK), 1);
    QTest::keyClick(widgetOf(main()), Qt::Key_R, Qt::AltModifier);
    pump();
    EXPECT_EQ(commands, (std::vector<WPARAM>{IDC_BYNAME, IDC_RESETALL}));
}

TEST_F(Input, ArrowKeysMoveTheSelectionOfTheFocusedList) {
    fill(IDC_DIFFS, 12);
    SetFocus(item(IDC_DIFFS));
    pump();
    // Nothing is selected at first, so the three Downs go to rows 0, 1 and 2, and the Up returns
    // to 1.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}) QTest::keyClick(focusedWidget(), key);
    pump();
    EXPECT_EQ(send(IDC_DIFFS, LB_GETCURSEL), 1);
    QTest::keyClick(focusedWidget(), Qt::Key_End);
    pump();
    EXPECT_EQ(send(IDC_DIFFS, LB_GETCURSEL), 11);
    EXPECT_GT(send(IDC_DIFFS, LB_GETTOPINDEX), 0) << "the selection was scrolled into view";
}

TEST_F(Input, ControlCCopiesTheSelectedLine) {
    fill(IDC_DIFFS, 3);
    send(IDC_DIFFS, LB_SETCURSEL, 1);
    SetFocus(item(IDC_DIFFS));
    pump();
    // Emptied first, so that text left by an earlier copy cannot satisfy the check.
    QApplication::clipboard()->clear();
    QTest::keyClick(focusedWidget(), Qt::Key_C, Qt::ControlModifier);
    pump();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("item101\tdata"));
    EXPECT_EQ(send(IDC_DIFFS, LB_GETCURSEL), 1) << "the key typed nothing into the list";
}

// What the user copies is what the user sees: pasted into a terminal, a
// copied line brings in no ESC, BEL or newline, and no invisible character.
TEST_F(Input, ControlCCopiesALineAsItIsShown) {
    struct Row {
        const char *what;
        std::string text;
        QString copied;
    };
    const std::vector<Row> rows = {
        {"escape sequence, bell and newline", "x\x1b]0;t\x07\x1b[2J\necho injected\n\tdata",
         QStringLiteral("x\\e]0;t\\x07\\e[2J\\necho injected\\n\tdata")},
        {"a right-to-left override", "bidi\u202eos.exe", QStringLiteral("bidi\\u{202E}os.exe")},
        {"a zero width space", "libc\u200b.so.6", QStringLiteral("libc\\u{200B}.so.6")},
        {"a return", "cr\rOVERWRITE.so", QStringLiteral("cr\\rOVERWRITE.so")},
        {"bytes that are no UTF-8", "lat\xe9\xff", QStringLiteral("lat\\xe9\\xff")},
        {"a C1 control", "a\xc2\x9b" "2J", QStringLiteral("a\\xc2\\x9b2J")},
        {"a backslash", "back\\slash", QStringLiteral("back\\\\slash")},
        {"a list owner's escapes of a tab and a backslash", "tab\\there\\\\\t1",
         QStringLiteral("tab\\there\\\\\t1")},
        {"a column cut short where it is drawn", std::string(200, 'w') + "\t1",
         QString(200, u'w') + QStringLiteral("\t1")},
    };
    auto *list = widgetAs<ListBoxWidget>(IDC_DIFFS);
    ASSERT_NE(list, nullptr);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        send(IDC_DIFFS, LB_RESETCONTENT);
        SendDlgItemMessage(main(), IDC_DIFFS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.text.c_str()));
        send(IDC_DIFFS, LB_SETCURSEL, 0);
        SetFocus(item(IDC_DIFFS));
        pump();
        QApplication::clipboard()->clear();
        QTest::keyClick(focusedWidget(), Qt::Key_C, Qt::ControlModifier);
        pump();
        const QString copied = QApplication::clipboard()->text();
        EXPECT_EQ(copied, row.copied);
        // Ties the copy to the widget's own row text as well as to the table, so the two cannot
        // drift apart.
        EXPECT_EQ(copied, list->rowText(0));
    }
}

TEST_F(Input, MenuItemPostsItsCommand) {
    auto *window = dynamic_cast<TopLevelWidget *>(widgetOf(main()));
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->menuBar(), nullptr);
    QAction *about = nullptr;
    for (QAction *top : window->menuBar()->actions())
        if (top->menu() != nullptr)
            for (QAction *action : top->menu()->actions())
                if (action->text() == QStringLiteral("&About...")) about = action;
    ASSERT_NE(about, nullptr);
    about->trigger();
    pump();
    EXPECT_EQ(commands, std::vector<WPARAM>{IDM_ABOUT});

    // Not while the window is disabled (a modal dialog holds it).
    commands.clear();
    EnableWindow(main(), FALSE);
    about->trigger();
    pump();
    EXPECT_TRUE(commands.empty());
}

TEST_F(Input, CloseRequestClosesThroughTheWindowProcedure) {
    QWidget *window = widgetOf(main());
    EnableWindow(main(), FALSE);
    // A QCloseEvent starts out accepted, so the check below passes only if the window's handler
    // ignores it explicitly.
    QCloseEvent refused;
    QApplication::sendEvent(window, &refused);
    pump();
    EXPECT_TRUE(IsWindow(main())) << "a disabled window is not closed";
    EXPECT_FALSE(refused.isAccepted()) << "Qt never closes it by itself";

    EnableWindow(main(), TRUE);
    QCloseEvent close;
    QApplication::sendEvent(window, &close);
    EXPECT_TRUE(IsWindow(main())) << "the close is posted, not done at once";
    pump();
    EXPECT_FALSE(IsWindow(main()));
    // `window` is not used after this pump; the widget is looked up again by handle, which must
    // now find none.
    EXPECT_EQ(widgetOf(main()), nullptr);
}

}  // namespace
