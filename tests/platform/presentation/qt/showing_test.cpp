// What the widgets show: texts as the window system holds them (plain, never
// rich text, with controls and bytes that are no UTF-8 escaped), and a layout
// in which the template's texts fit and lists show whole rows.
#include <windows.h>

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QWindow>

#include <string>
#include <vector>

#include "controls/listbox.h"
#include "controls/static.h"
#include "presentation/qt/button_widget.h"
#include "presentation/qt/fonts.h"
#include "presentation/qt/list_box_widget.h"
#include "presentation/qt/static_widget.h"
#include "qt_windows.h"
#include "resource.h"
#include "user/window_system.h"

namespace {

using platform::qt::ButtonWidget;
using platform::qt::ListBoxWidget;
using platform::qt::StaticWidget;
using testing_support::QtWindows;

// One input with the form each kind of control must show it in. The three forms differ where a
// control gives a character a meaning of its own: a tab or an already escaped backslash in a list,
// a newline in a static.
struct TextRow {
    const char *name;
    std::string text;  // as the program hands it over
    QString list;      // as the differences list shows it
    QString label;     // as a static shows it
    QString button;
};

const std::vector<TextRow> &textRows() {
    static const std::vector<TextRow> rows{
        {"a right-to-left override would reverse the name", "bidi\u202eos.exe", QStringLiteral("bidi\\u{202E}os.exe"),
         QStringLiteral("bidi\\u{202E}os.exe"), QStringLiteral("bidi\\u{202E}os.exe")},
        {"a return would write over the line", "cr\rOVERWRITE.so", QStringLiteral("cr\\rOVERWRITE.so"),
         QStringLiteral("cr\\rOVERWRITE.so"), QStringLiteral("cr\\rOVERWRITE.so")},
        {"a zero width space would hide", "libc\u200b.so.6", QStringLiteral("libc\\u{200B}.so.6"),
         QStringLiteral("libc\\u{200B}.so.6"), QStringLiteral("libc\\u{200B}.so.6")},
        {"a soft hyphen and a Hangul filler would hide", "a\u00adb\u3164", QStringLiteral("a\\u{00AD}b\\u{3164}"),
         QStringLiteral("a\\u{00AD}b\\u{3164}"), QStringLiteral("a\\u{00AD}b\\u{3164}")},
        {"a line separator would break the line", "one\u2028two", QStringLiteral("one\\u{2028}two"),
         QStringLiteral("one\\u{2028}two"), QStringLiteral("one\\u{2028}two")},
        {"a backslash reads as no escape", "lib\\x41", QStringLiteral("lib\\\\x41"), QStringLiteral("lib\\\\x41"),
         QStringLiteral("lib\\\\x41")},
        {"a stray byte is escaped", "bad\xff!", QStringLiteral("bad\\xff!"), QStringLiteral("bad\\xff!"),
         QStringLiteral("bad\\xff!")},
        {"a cut sequence is escaped", "end\xc3", QStringLiteral("end\\xc3"), QStringLiteral("end\\xc3"),
         QStringLiteral("end\\xc3")},
        {"controls are escaped", "a\x1b[31mb\x07", QStringLiteral("a\\e[31mb\\x07"),
         QStringLiteral("a\\e[31mb\\x07"), QStringLiteral("a\\e[31mb\\x07")},
        {"a tab breaks a list's columns, elsewhere it is escaped", "name\t1  \tpath", QStringLiteral("name\t1  \tpath"),
         QStringLiteral("name\\t1  \\tpath"), QStringLiteral("name\\t1  \\tpath")},
        {"in a list, its owner's escapes of a tab and a backslash stand", "tab\\there\\\\x\t1",
         QStringLiteral("tab\\there\\\\x\t1"), QStringLiteral("tab\\\\there\\\\\\\\x\\t1"),
         QStringLiteral("tab\\\\there\\\\\\\\x\\t1")},
        {"a newline breaks a static's lines, elsewhere it is escaped", "one\ntwo\r\n", QStringLiteral("one\\ntwo\\r\\n"),
         QStringLiteral("one\ntwo\n"), QStringLiteral("one\\ntwo\\r\\n")},
        {"markup stays characters", "<b>x</b>", QStringLiteral("<b>x</b>"), QStringLiteral("<b>x</b>"),
         QStringLiteral("<b>x</b>")},
        {"an entity stays characters", "a &amp; b", QStringLiteral("a &amp; b"), QStringLiteral("a &amp; b"),
         QStringLiteral("a &amp; b")},
        {"UTF-8 is decoded", "caf\xc3\xa9", QStringLiteral("caf\u00e9"), QStringLiteral("caf\u00e9"),
         QStringLiteral("caf\u00e9")},
        {"a combining mark joins its letter", "e\xcc\x81", QString::fromUtf16(u"e\u0301"),
         QString::fromUtf16(u"e\u0301"), QString::fromUtf16(u"e\u0301")},
    };
    return rows;
}

using Showing = QtWindows;

TEST_F(Showing, ListItemsAreShownAsPlainTextWithOddBytesEscaped) {
    auto *list = widgetAs<ListBoxWidget>(IDC_DIFFS);
    ASSERT_NE(list, nullptr);
    for (const TextRow &row : textRows()) {
        SCOPED_TRACE(row.name);
        // Emptying the list for each row keeps the item under test at index 0, whatever order the
        // list sorts by.
        SendDlgItemMessage(main(), IDC_DIFFS, LB_RESETCONTENT, 0, 0);
        SendDlgItemMessage(main(), IDC_DIFFS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.text.c_str()));
        pump();
        EXPECT_EQ(list->rowText(0), row.list);
    }
    // Bytes that are no UTF-8 keep names apart that a replacement character would make one.
    SendDlgItemMessage(main(), IDC_DIFFS, LB_RESETCONTENT, 0, 0);
    // The two items differ in their last byte alone, fe against ff. Inequality is all that is
    // checked, so the order they land in does not matter.
    SendDlgItemMessage(main(), IDC_DIFFS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("lat\xe9\xfe"));
    SendDlgItemMessage(main(), IDC_DIFFS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("lat\xe9\xff"));
    pump();
    EXPECT_NE(list->rowText(0), list->rowText(1));
}

// A column's escapes take several times the room of the bytes they stand
// for; the next column keeps its stop all the same, and the text is cut
// short with a mark, a blank's width clear of the next.
TEST_F(Showing, AColumnKeepsItsStopAndATextTooWideForItIsCutWithAGap) {
    auto *list = widgetAs<ListBoxWidget>(IDC_DIFFS);
    ASSERT_NE(list, nullptr);
    // A single stop passed with a count of 1 repeats at that interval. Horizontal dialog units are
    // quarters of the base width, so 40 units are 10 base widths, or 80 pixels at a base width of
    // 8. The 32 characters of escapes below cannot fit in that.
    const std::int16_t everyFortyUnits[] = {40};
    SendDlgItemMessage(main(), IDC_DIFFS, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(everyFortyUnits));
    SendDlgItemMessage(main(), IDC_DIFFS, LB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>("\x01\x02\x03\x04\x05\x06\x07\x08\tcount"));
    SendDlgItemMessage(main(), IDC_DIFFS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("ab\tcount"));
    pump();
    // The list is sorted: the controls come first.
    const QString escapes = QStringLiteral("\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08");
    ASSERT_EQ(list->rowText(0), escapes + QStringLiteral("\tcount")) << "the row's text is whole";
    // Row 1 is the reference: "ab" fits its column, so its count sits exactly on the stop, and row
    // 0's count must have the same x.
    const std::vector<ListBoxWidget::Column> plain = list->rowColumns(1);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(plain[0].text, QStringLiteral("ab"));
    const std::vector<ListBoxWidget::Column> columns = list->rowColumns(0);
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[1].x, plain[1].x) << "the escapes moved the count";
    ASSERT_TRUE(columns[0].text.endsWith(QChar(0x2026))) << columns[0].text.toStdString();
    // Taking off the ellipsis must leave an unbroken prefix of the escaped text, so nothing but
    // the end was cut.
    EXPECT_TRUE(escapes.startsWith(columns[0].text.chopped(1))) << columns[0].text.toStdString();
    // More than four characters including the mark means at least one whole four-character escape
    // is still shown.
    EXPECT_GT(columns[0].text.size(), 4) << "more of the name fits";
    const QFontMetrics metrics = list->fontMetrics();
    // The distance between the two columns must cover the cut text plus one blank, measured in the
    // list's own font.
    EXPECT_GE(columns[1].x - columns[0].x,
              metrics.horizontalAdvance(columns[0].text) + metrics.horizontalAdvance(QLatin1Char(' ')))
        << "the count is drawn against the name";
}

TEST_F(Showing, StaticAndButtonTextsAreShownAsPlainTextWithOddBytesEscaped) {
    auto *label = widgetAs<StaticWidget>(IDC_STATIC);
    auto *button = widgetAs<ButtonWidget>(IDC_RESETALL);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(button, nullptr);
    for (const TextRow &row : textRows()) {
        SCOPED_TRACE(row.name);
        // Setting a text replaces the old one, so unlike the list these controls need no reset
        // between rows. Both are set before one pump and then checked against their own column of
        // the table.
        SetDlgItemText(main(), IDC_STATIC, row.text.c_str());
        SetDlgItemText(main(), IDC_RESETALL, row.text.c_str());
        pump();
        EXPECT_EQ(label->shownText(), row.label);
        EXPECT_EQ(button->shownText(), row.button);
    }
}

TEST_F(Showing, CaptionIsShownAsWritten) {
    // "[*]" is a placeholder to Qt; the caption must keep it.
    SetWindowText(main(), "Tarvelin [*] <i>x</i>");
    pump();
    QWidget *window = widgetOf(main());
    ASSERT_NE(window, nullptr);
    // The title is read from the window handle because Qt resolves the placeholder on the way
    // there; the widget's own windowTitle would return the raw string even if the shown caption
    // had lost it. The handle is null until the native window has been created.
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->title(), QStringLiteral("Tarvelin [*] <i>x</i>"));
    // and with its odd bytes escaped, as every text.
    SetWindowText(main(), "Tarvelin\t\xff");
    pump();
    EXPECT_EQ(window->windowHandle()->title(), QStringLiteral("Tarvelin\\t\\xff"));
}

TEST_F(Showing, SystemFontGivesTheDesignedBaseUnits) {
    // The low word is the base width and the high word the base height. Templates scale by width /
    // 4 and height / 8, so 40 units across are 80 pixels at a width of 8 and 110 at 11, while 8
    // units down are 16 pixels. The width may vary a little with the font, but the height must be
    // exact.
    const LONG units = GetDialogBaseUnits();
    EXPECT_GE(LOWORD(units), 8);
    EXPECT_LE(LOWORD(units), 11);
    EXPECT_EQ(HIWORD(units), 16);
}

TEST_F(Showing, TemplateTextsFitTheirControls) {
    // The static labels are laid out for the system font's proportions; a
    // font whose text is wider than its base units promise would cut them.
    HDC dc = GetDC(main());
    int checked = 0;
    for (HWND child : platform::WindowSystem::current().window(main())->children) {
        const platform::Window *w = platform::WindowSystem::current().window(child);
        // The window procedure tells a static from the other children. Empty ones have no text to
        // cut.
        if (w->windowClass->proc != platform::StaticWndProc || w->text.empty()) continue;
        SCOPED_TRACE(w->text);
        // The extent packs the text's width in pixels into the low word, which is compared with
        // the width the template gave the control.
        const DWORD extent = GetTextExtent(dc, w->text.c_str(), static_cast<int>(w->text.size()));
        EXPECT_LE(LOWORD(extent), w->rect.width);
        ++checked;
    }
    ReleaseDC(main(), dc);
    // Guards against a loop that skips every child and so passes without measuring anything.
    EXPECT_GE(checked, 6);
}

TEST_F(Showing, AboutBoxFontIsASmallerSansSerif) {
    const QFont about = platform::qt::qtFont(platform::FontSpec{"MS Sans Serif", 8, false});
    const QFont system = platform::qt::qtFont(platform::FontSpec{});
    EXPECT_EQ(about.family(), QStringLiteral("DejaVu Sans"));
    // A point is 1/72 inch, so 8 * 96 / 72 = 10.67, which rounds to 11 pixels.
    EXPECT_EQ(about.pixelSize(), 11) << "8 points at 96 dpi";
    EXPECT_FALSE(about.bold());
    EXPECT_LT(about.pixelSize(), system.pixelSize());
}

// Inside its frame and scroll bars, every list of the main window holds
// whole rows, and the list pages by just those; one made with
// LBS_NOINTEGRALHEIGHT keeps the height it was given.
TEST_F(Showing, ListsShowWholeRowsUnlessToldNotTo) {
    // Thirty rows are meant to overflow each list so that its vertical bar shows, which is
    // asserted below. The bar is part of what must be subtracted before whole rows are counted.
    for (int i = 0; i < 30; ++i) {
        const std::string text = "module" + std::to_string(100 + i) + "\t1  \t00012345\tso\t/usr/lib/module.so";
        for (int id : {IDC_BEFORE, IDC_AFTER, IDC_DIFFS})
            SendDlgItemMessage(main(), id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // An extent far wider than the list brings a horizontal bar, which takes height from the
    // viewport. This list must still come out at whole rows with that bar in place.
    SendDlgItemMessage(main(), IDC_DIFFS, LB_SETHORIZONTALEXTENT, 3000, 0);
    const HWND loose = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT,
                                    8, 8, 100, 75, main(), static_cast<HMENU>(900), 0, nullptr);
    ASSERT_NE(loose, 0);
    for (int i = 0; i < 30; ++i) SendMessage(loose, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("item"));
    // Bars that appear change the viewport's size, and that size has to reach the list in turn, so
    // one pump may not settle the layout.
    pump();
    pump();

    for (int id : {IDC_BEFORE, IDC_AFTER, IDC_DIFFS}) {
        SCOPED_TRACE(id);
        auto *list = widgetAs<ListBoxWidget>(id);
        ASSERT_NE(list, nullptr);
        const int itemHeight = SendMessage(item(id), LB_GETITEMHEIGHT, 0, 0);
        const int shown = list->viewport()->height();
        EXPECT_GT(shown, 0);
        // With rows 16 pixels high, for example, a viewport of 160 holds ten rows and passes,
        // while 168 would leave 8 pixels of an eleventh.
        EXPECT_EQ(shown % itemHeight, 0) << "a row cut at the bottom: " << shown << " of rows " << itemHeight;
        EXPECT_EQ(platform::visibleRows(item(id)) * itemHeight, shown) << "the list pages by the rows shown";
        // The widget and the window record must agree on the outer height; otherwise the window
        // system and Qt would place the list's edge differently.
        EXPECT_EQ(list->height(), platform::WindowSystem::current().window(item(id))->rect.height);
        EXPECT_TRUE(list->verticalScrollBar()->isVisible());
    }
    EXPECT_TRUE(widgetAs<ListBoxWidget>(IDC_DIFFS)->horizontalScrollBar()->isVisible());

    auto *list = dynamic_cast<ListBoxWidget *>(widgetOf(loose));
    ASSERT_NE(list, nullptr);
    // Neither the record nor the widget may have been trimmed to whole rows, so both still have
    // the 75 pixels passed to CreateWindow.
    EXPECT_EQ(platform::WindowSystem::current().window(loose)->rect.height, 75);
    EXPECT_EQ(list->height(), 75);
    EXPECT_NE(list->viewport()->height() % SendMessage(loose, LB_GETITEMHEIGHT, 0, 0), 0) << "its last row shows in part";
}

TEST_F(Showing, ListScrollBarsFollowTheList) {
    auto *list = widgetAs<ListBoxWidget>(IDC_BEFORE);
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 30; ++i) {
        const std::string text = "module" + std::to_string(100 + i);
        SendDlgItemMessage(main(), IDC_BEFORE, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The scroll position is set on the list's side, and the bar must follow it. The bar counts in
    // rows, not pixels, so top index 9 is value 9.
    SendDlgItemMessage(main(), IDC_BEFORE, LB_SETTOPINDEX, 9, 0);
    pump();
    EXPECT_TRUE(list->verticalScrollBar()->isVisible());
    EXPECT_EQ(list->verticalScrollBar()->value(), 9);
    // The numbers all have three digits, so sorting keeps the order of insertion and row 9 is 100
    // + 9.
    EXPECT_EQ(list->rowText(9), QStringLiteral("module109"));
    // If moving the bar to match the list sent a scroll message back, the two sides would answer
    // each other.
    EXPECT_FALSE(platform::WindowSystem::current().hasPosted()) << "showing the top index asks nothing back";

    // The differences list scrolls sideways as far as its extent reaches.
    auto *diffs = widgetAs<ListBoxWidget>(IDC_DIFFS);
    ASSERT_NE(diffs, nullptr);
    SendDlgItemMessage(main(), IDC_DIFFS, LB_SETHORIZONTALEXTENT, 3000, 0);
    // The item is far narrower than the extent, so the bar's range must come from the extent that
    // was set, not from the text.
    SendDlgItemMessage(main(), IDC_DIFFS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
    pump();
    EXPECT_TRUE(diffs->horizontalScrollBar()->isVisible());
    // The maximum is the offset at which the right end of the extent meets the viewport's right
    // edge: a viewport 400 pixels wide would give 2600.
    EXPECT_EQ(diffs->horizontalScrollBar()->maximum(), 3000 - diffs->viewport()->width());
}

// The viewport's width goes to the list with its height, and again when a
// vertical bar coming takes width alone: the list scrolls across as far as
// the viewport leaves room for, and its lines' ends come into view.
TEST_F(Showing, AListScrollsAcrossByTheWidthItsViewportLeaves) {
    auto *diffs = widgetAs<ListBoxWidget>(IDC_DIFFS);
    ASSERT_NE(diffs, nullptr);
    SendDlgItemMessage(main(), IDC_DIFFS, LB_SETHORIZONTALEXTENT, 3000, 0);
    SendDlgItemMessage(main(), IDC_DIFFS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x"));
    pump();
    // One row must not need a vertical bar, or the width noted next would already be the reduced
    // one and the comparison below would show nothing.
    ASSERT_FALSE(diffs->verticalScrollBar()->isVisible());
    const int wide = diffs->viewport()->width();
    for (int i = 0; i < 30; ++i) {
        const std::string text = "module" + std::to_string(100 + i);
        SendDlgItemMessage(main(), IDC_DIFFS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    // The first pump lets the new rows bring the vertical bar, and the second lets the narrowed
    // width reach the list and its horizontal range.
    pump();
    pump();
    ASSERT_TRUE(diffs->verticalScrollBar()->isVisible());
    ASSERT_LT(diffs->viewport()->width(), wide) << "the bar took its width from the viewport";
    // The list's own idea of its width must follow the viewport. If a bar took 15 pixels from a
    // viewport of 400, the maximum would have to grow from 2600 to 2615; with the old value the
    // last 15 pixels of each line could not be reached.
    EXPECT_EQ(platform::ListBoxView::of(item(IDC_DIFFS))->viewWidth(), diffs->viewport()->width());
    EXPECT_EQ(diffs->horizontalScrollBar()->maximum(), 3000 - diffs->viewport()->width());
}

}  // namespace
