// The system's notice in a window: a strip under the client area that the
// window grows by while it shows, its text plain, escaped by the platform's
// rule and cut to the width (the whole text its tooltip), and, for
// assistive technology, a notification named by the whole text, last among
// the window's children.
#include <windows.h>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QTextDocument>

#include <string>

#include "presentation/qt/top_level_widget.h"
#include "program_instance.h"
#include "qt_windows.h"
#include "resource.h"
#include "user/window_system.h"

namespace {

using platform::qt::NoticeStrip;
using platform::qt::TopLevelWidget;
using testing_support::QtWindows;

// The tests set a notice on the WindowSystem, pump, and then compare three views of it: the
// geometry of window, client area and strip, the label's text with its tooltip, and the
// accessibility tree. The notice is the system's and not a window's, so it stands until an empty
// text removes it, and windows created meanwhile pick it up. The accessors look the widget up on
// each call and rely on the main window being alive, since strip() and client() use window()
// unchecked.
class Notice : public QtWindows {
protected:
    TopLevelWidget *window() const { return dynamic_cast<TopLevelWidget *>(widgetOf(main())); }
    NoticeStrip *strip() const { return window()->noticeStrip(); }
    QWidget *client() const { return window()->clientArea(); }
    void notice(const std::string &text) {
        platform::WindowSystem::current().setNotice(text);
        pump();
    }
};

// What a tooltip shows: Qt reads rich text into it where it finds markup.
QString tooltipAsRead(const QString &tooltip) {
    QTextDocument document;
    // Makes the same guess about the text that Qt makes for a tooltip. A raw "<b>bold</b>" would
    // be taken for markup and come back as "bold", so the comparison with the full text holds only
    // if the strip escapes such text for its tooltip.
    if (Qt::mightBeRichText(tooltip))
        document.setHtml(tooltip);
    else
        document.setPlainText(tooltip);
    return document.toPlainText();
}

TEST_F(Notice, TheWindowGrowsByTheStripWhileANoticeShowsAndTheClientAreaStays) {
    ASSERT_NE(strip(), nullptr);
    EXPECT_TRUE(strip()->isHidden()) << "no notice yet";
    // Both are taken before any notice shows and are the baseline for every later comparison,
    // including the exact return to the old size at the end.
    const QSize before = window()->size();
    const QRect clientAt = client()->geometry();

    notice("The module list is incomplete: 3 processes could not be read");
    ASSERT_TRUE(strip()->isVisible());
    EXPECT_GT(strip()->height(), 0);
    EXPECT_EQ(window()->size(), QSize(before.width(), before.height() + strip()->height()));
    EXPECT_EQ(client()->geometry(), clientAt) << "the controls stay where they were";
    // QRect::bottom() is the last row inside the rectangle, so the strip starts one below it: a
    // client area with top 20 and height 100 has bottom 119, and the strip begins at 120.
    EXPECT_EQ(strip()->geometry(), QRect(0, clientAt.bottom() + 1, before.width(), strip()->height()))
        << "under the client area, the window's width";

    notice("The list of differences is full");
    // The second text replaces the first without an empty one between, so this also shows that the
    // height is not added twice.
    EXPECT_EQ(window()->size(), QSize(before.width(), before.height() + strip()->height())) << "one line, whatever the text";

    notice("");
    EXPECT_TRUE(strip()->isHidden());
    EXPECT_EQ(window()->size(), before);
}

TEST_F(Notice, TheTextIsPlainEscapedAndCutToTheWidthWithTheWholeOfItInTheTooltip) {
    const std::string tooLong = "The module list is incomplete: " + std::string(300, 'x');
    const struct {
        const char *what;
        std::string notice;
        QString shown;  // the whole text, as shown
        // Chooses the checks below: a cut line is tested by its properties, because where it ends
        // depends on the font, while a whole line must equal the text exactly.
        bool cut;
    } rows[] = {
        {"a short text, whole", "List full", QStringLiteral("List full"), false},
        {"markup stays characters", "<b>bold</b> &amp; <a href='x'>link</a>",
         QStringLiteral("<b>bold</b> &amp; <a href='x'>link</a>"), false},
        {"controls and a bad byte escaped", "lost\x1b[31m\x07 \xff\n", QStringLiteral("lost\\e[31m\\x07 \\xff\\n"),
         false},
        {"too long: cut with an ellipsis", tooLong, QString::fromStdString(tooLong), true},
    };
    const int width = window()->width();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        notice(row.notice);
        // The strip holds the whole text and its label only the line that fits, so text() and
        // shownLine() differ once the text is cut.
        auto *line = strip()->findChild<QLabel *>();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->textFormat(), Qt::PlainText);
        EXPECT_EQ(strip()->text(), row.shown);
        EXPECT_EQ(line->text(), strip()->shownLine());
        EXPECT_EQ(tooltipAsRead(strip()->toolTip()), row.shown);
        EXPECT_EQ(window()->width(), width) << "the window never widens for its notice";
        const QString shown = strip()->shownLine();
        if (row.cut) {
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // The ellipsis is a single character, so dropping one leaves the kept part, which must
            // be an unchanged beginning of the whole text.
            EXPECT_TRUE(row.shown.startsWith(shown.chopped(1))) << shown.toStdString();
            EXPECT_GT(shown.size(), 20) << "as much as fits";
            // Measured with the label's own font against the area it can draw in, so the ellipsis
            // itself is not clipped.
            EXPECT_LE(line->fontMetrics().horizontalAdvance(shown), line->contentsRect().width());
            EXPECT_LE(line->geometry().right(), strip()->width());
        } else {
            EXPECT_EQ(shown, row.shown);
        }
        // Hides the strip again, so each row starts without a notice.
        notice("");
    }
}

// (The offscreen platform has no accessibility bridge, so the events are
// checked by the AT-SPI client of accessibility_test.py.)
TEST_F(Notice, ScreenReadersFindItLastInTheWindowNamedByItsWholeText) {
    QAccessibleInterface *windowNode = QAccessible::queryAccessibleInterface(window());
    // Counted with no notice showing, so this number is also the index at which the strip must
    // appear.
    const int controls = windowNode->childCount();
    const std::string longText = "Too few file descriptors: " + std::string(200, 'y');
    notice(longText);
    ASSERT_EQ(windowNode->childCount(), controls + 1);
    QAccessibleInterface *node = windowNode->child(controls);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->object(), strip());
    EXPECT_EQ(node->role(), QAccessible::Notification);
    EXPECT_EQ(node->text(QAccessible::Name), QString::fromStdString(longText)) << "the whole text, not the cut line";
    EXPECT_EQ(node->parent(), windowNode);
    EXPECT_EQ(windowNode->indexOfChild(node), controls);
    ASSERT_EQ(node->childCount(), 1) << "its line, as a label, and no more";
    EXPECT_EQ(node->child(0)->role(), QAccessible::StaticText);
    // The label's visible line is cut, but its accessible name must still be the whole text.
    EXPECT_EQ(node->child(0)->text(QAccessible::Name), QString::fromStdString(longText));

    notice("The list of differences is full");
    // The node obtained for the first text is asked again, so the name has to follow the strip's
    // current text and not one stored when the node was made.
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("The list of differences is full"));

    notice("");
    EXPECT_EQ(windowNode->childCount(), controls) << "gone with its text";
}

// A window made while a notice stands shows it from the start; a dialog
// leaves it to its owner.
TEST_F(Notice, ANewWindowShowsTheNoticeThatStandsAndADialogLeavesItToItsOwner) {
    notice("List full");
    // Created after the notice was set, and nothing sets it again, so the strip must take its text
    // from the system.
    const HWND other = CreateWindow("Tarvelin", "Other", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 10, 10, 200, 100, 0, 0,
                                    testing_support::loadProgramInstance(), nullptr);
    ASSERT_NE(other, 0);
    const HWND about = CreateDialog(testing_support::loadProgramInstance(), MAKEINTRESOURCE(IDD_ABOUT), main(),
                                    [](HWND, UINT message, WPARAM, LPARAM) -> BOOL { return message == WM_INITDIALOG; });
    ASSERT_NE(about, 0);
    pump();
    auto *otherWindow = dynamic_cast<TopLevelWidget *>(widgetOf(other));
    ASSERT_NE(otherWindow, nullptr);
    ASSERT_NE(otherWindow->noticeStrip(), nullptr);
    EXPECT_TRUE(otherWindow->noticeStrip()->isVisible());
    EXPECT_EQ(otherWindow->noticeStrip()->text(), QStringLiteral("List full"));
    const QRect client = otherWindow->clientArea()->geometry();
    // The strip must fill everything below the client area: with a client bottom of 99 and a
    // window height of 118 it starts at 100 and is 118 - 99 - 1 = 18 high.
    EXPECT_EQ(otherWindow->noticeStrip()->geometry(),
              QRect(0, client.bottom() + 1, client.width(), otherWindow->height() - client.bottom() - 1));
    auto *aboutBox = dynamic_cast<TopLevelWidget *>(widgetOf(about));
    ASSERT_NE(aboutBox, nullptr);
    // A dialog has no strip at all, not a hidden one, so code that handles any top-level window
    // must expect null here.
    EXPECT_EQ(aboutBox->noticeStrip(), nullptr);
    DestroyWindow(about);
    DestroyWindow(other);
    pump();
}

}  // namespace
