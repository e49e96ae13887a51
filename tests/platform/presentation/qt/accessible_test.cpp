// What assistive technology reads and does through Qt's accessibility
// framework: an interface of ours for every window, answering from the
// window system's state in the platform's tree, and actions that go in as
// the platform's input.  (The offscreen platform has no accessibility
// bridge, so Qt hands no event on here: the events are checked by the AT-SPI
// client of accessibility_test.py.)
#include <windows.h>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleTableInterface>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/listbox.h"
#include "presentation/qt/accessible_control.h"
#include "program_instance.h"
#include "qt_windows.h"
#include "resource.h"
#include "user/window_system.h"

namespace {

using platform::qt::AccessibleControl;
using testing_support::QtWindows;

// Fixture for the tests below. Each one changes windows through Win32 calls, lets the event loop
// run, and then compares what the accessible interfaces answer. The fill and makeChild helpers
// pump by themselves; send and act do not, so a test can look at the state between an action being
// posted and its delivery.
class Accessible : public QtWindows {
protected:
    // Qt keeps one interface for a widget as long as it lives and hands the same one out on each
    // query. The tests rely on this when they compare interface pointers: equal pointers mean the
    // same node, not merely a similar one.
    QAccessibleInterface *of(HWND hwnd) const { return QAccessible::queryAccessibleInterface(widgetOf(hwnd)); }
    QAccessibleInterface *of(int id) const { return of(item(id)); }

    // Pumps once after the last line, so the interfaces are first read when the whole batch is in
    // the list.
    void fill(int id, const std::vector<std::string> &lines) {
        for (const std::string &line : lines)
            SendDlgItemMessage(main(), id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
        pump();
    }
    void fill(int id, int count) {
        std::vector<std::string> lines;
        for (int i = 0; i < count; ++i) lines.push_back("item" + std::to_string(100 + i));
        fill(id, lines);
    }
    // For messages that need no more than a number: lParam is zero throughout. Nothing is pumped
    // here, so the result is the state at this moment, with posted input still waiting.
    LRESULT send(int id, UINT message, WPARAM wParam = 0) { return SendDlgItemMessage(main(), id, message, wParam, 0); }

    // Requires the action to be offered before doing it, so a call on a disabled control also
    // checks that the control still lists the action. A failed ASSERT returns from this helper
    // alone; the calling test goes on. The effect of the action shows after the caller's next
    // pump.
    static void act(QAccessibleInterface *iface, const QString &action) {
        ASSERT_NE(iface, nullptr);
        ASSERT_NE(iface->actionInterface(), nullptr) << iface->text(QAccessible::Name).toStdString();
        ASSERT_TRUE(iface->actionInterface()->actionNames().contains(action)) << action.toStdString();
        iface->actionInterface()->doAction(action);
    }

    // A child window of the main window, made as the program would.
    HWND makeChild(const char *className, const char *text, DWORD style, int id) {
        // For tests that care about the text or style of a control and not about where it lies.
        return makeChildAt(className, text, style, id, 10, 10, 120, 60);
    }
    HWND makeChildAt(const char *className, const char *text, DWORD style, int id, int x, int y, int width,
                     int height) {
        // For a child window the menu argument of CreateWindow carries the control's id, hence the
        // cast. With that id GetDlgItem and SendDlgItemMessage find the new window like one of the
        // template's.
        const HWND made = CreateWindow(className, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height, main(),
                                       static_cast<HMENU>(id), 0, nullptr);
        pump();
        return made;
    }
};

TEST_F(Accessible, EveryWindowIsOursAndTheTreeIsThePlatformsWithGroupBoxesHoldingWhatLiesInThem) {
    QAccessibleInterface *window = of(main());
    ASSERT_NE(dynamic_cast<AccessibleControl *>(window), nullptr) << "not Qt's plain interface";
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Tarvelin"));

    // Every control lies in one of the two group boxes: the window holds
    // the menu bar, then the groups, each where its first control stands.
    ASSERT_EQ(window->childCount(), 3) << "the menu bar, then the two group boxes";
    EXPECT_EQ(window->child(0)->role(), QAccessible::MenuBar);
    EXPECT_EQ(window->child(1), of(IDC_LOADEDGROUP));
    EXPECT_EQ(window->child(2), of(IDC_DIFFGROUP));
    const platform::Window *w = platform::WindowSystem::current().window(main());
    const auto at = [&](std::size_t i) { return of(w->children[i]); };  // in the template's order
    // The positions count the window's children, so a control added to the template or moved in it
    // shifts them. Here 4 and 5 are the captions of the two lists, and 6 to 10 below are the five
    // column headings of the differences list.
    const std::vector<QAccessibleInterface *> loaded = {of(IDC_AFTER), of(IDC_BEFORE), of(IDC_LISTDIFF),
                                                        of(IDC_RESETALL), at(4), at(5)};
    const std::vector<QAccessibleInterface *> differences = {at(6), at(7), at(8), at(9), at(10), of(IDC_DIFFS),
                                                             of(IDC_BYCOUNT), of(IDC_BYNAME), at(16)};
    // Each link is checked in both directions, from the group down by index and from the member up
    // to its parent and back to its index, since a client may walk the tree either way.
    for (const auto &[group, members] : {std::pair{of(IDC_LOADEDGROUP), loaded}, std::pair{of(IDC_DIFFGROUP), differences}}) {
        SCOPED_TRACE(group->text(QAccessible::Name).toStdString());
        EXPECT_EQ(group->parent(), window) << "no node stands for the client area";
        ASSERT_EQ(group->childCount(), static_cast<int>(members.size()));
        for (std::size_t i = 0; i < members.size(); ++i) {
            SCOPED_TRACE(i);
            ASSERT_NE(dynamic_cast<AccessibleControl *>(group->child(static_cast<int>(i))), nullptr);
            EXPECT_EQ(group->child(static_cast<int>(i)), members[i]) << "in tab order";
            EXPECT_EQ(members[i]->parent(), group);
            EXPECT_EQ(group->indexOfChild(members[i]), static_cast<int>(i));
        }
    }
    EXPECT_EQ(window->indexOfChild(of(IDC_BEFORE)), -1) << "a group's control is not the window's child too";

    const struct {
        int id;
        QAccessible::Role role;
        const char *name;
    } controls[] = {
        {IDC_LISTDIFF, QAccessible::PushButton, "List differences"},
        {IDC_BYCOUNT, QAccessible::CheckBox, "by count"},
        {IDC_DIFFGROUP, QAccessible::Grouping, "differences"},
        {IDC_BEFORE, QAccessible::Table, "modules (before starting prg)"},
        {IDC_AFTER, QAccessible::Table, "modules (after starting prg)"},
        {IDC_DIFFS, QAccessible::Table, "differences"},
    };
    for (const auto &control : controls) {
        SCOPED_TRACE(control.name);
        EXPECT_EQ(of(control.id)->role(), control.role);
        EXPECT_EQ(of(control.id)->text(QAccessible::Name), QString::fromUtf8(control.name));
    }
    EXPECT_EQ(at(16)->role(), QAccessible::StaticText);

    // The focus is found through the group that holds the focused control.
    SetFocus(item(IDC_BYNAME));
    pump();
    // focusChild gives the focused control itself, two levels down, and not the group box on the
    // way to it.
    EXPECT_EQ(window->focusChild(), of(IDC_BYNAME));
}

TEST_F(Accessible, AGroupBoxHoldsTheControlsWhoseRectanglesLieInItsOwn) {
    // Child windows of the test's own, away from the template's controls.
    const auto make = [&](const char *className, const char *text, DWORD style, int id, int x, int y, int width,
                          int height) { return of(makeChildAt(className, text, style, id, x, y, width, height)); };
    // The inner box is made before the outer one, so nesting cannot follow from the order of
    // creation. It covers 1020 to 1120 both ways, which lies inside outer's 1000 to 1300.
    QAccessibleInterface *inner = make("BUTTON", "inner", BS_GROUPBOX, 901, 1020, 1020, 100, 100);
    QAccessibleInterface *inInner = make("BUTTON", "in inner", BS_PUSHBUTTON, 902, 1030, 1030, 50, 20);
    // Runs from 1090 to 1170 across, 50 past inner's right edge at 1120, while its height from
    // 1100 to 1120 still fits. Crossing a single edge is enough to put it outside inner.
    QAccessibleInterface *straddling = make("STATIC", "across the edge", SS_LEFT, 903, 1090, 1100, 80, 20);
    QAccessibleInterface *outer = make("BUTTON", "outer", BS_GROUPBOX, 904, 1000, 1000, 300, 300);
    QAccessibleInterface *inOuter = make("BUTTON", "in outer", BS_AUTOCHECKBOX, 905, 1150, 1150, 50, 20);
    // Has exactly outer's rectangle, so size cannot decide which of the two holds the other; the
    // order of creation has to break the tie.
    QAccessibleInterface *twin = make("BUTTON", "twin", BS_GROUPBOX, 906, 1000, 1000, 300, 300);
    QAccessibleInterface *window = of(main());

    // The smallest group box that holds a control is its parent; of two
    // boxes of one rectangle the later holds the earlier; what crosses a
    // group's edge is not in it.
    EXPECT_EQ(inInner->parent(), inner);
    EXPECT_EQ(inner->parent(), outer);
    EXPECT_EQ(inOuter->parent(), outer);
    EXPECT_EQ(straddling->parent(), outer) << "within outer, across inner's edge";
    EXPECT_EQ(outer->parent(), twin);
    EXPECT_EQ(twin->parent(), window);
    // A group stands where the first of what it holds stands: inner before
    // the static made after it, and before outer's own place.
    ASSERT_EQ(outer->childCount(), 3);
    EXPECT_EQ(outer->child(0), inner);
    EXPECT_EQ(outer->child(1), straddling);
    EXPECT_EQ(outer->child(2), inOuter);
    ASSERT_EQ(inner->childCount(), 1);
    EXPECT_EQ(inner->child(0), inInner);
    // Twin holds, directly or through the boxes in it, all that this test made. The window
    // therefore gains a single node, and it comes last because its contents were made after the
    // template's controls.
    EXPECT_EQ(window->child(window->childCount() - 1), twin);

    // With a box gone, the next one around holds what it held.
    DestroyWindow(GetDlgItem(main(), 904));
    pump();
    EXPECT_EQ(inOuter->parent(), twin);
    EXPECT_EQ(inner->parent(), twin);
    ASSERT_EQ(twin->childCount(), 3);
    EXPECT_EQ(twin->child(0), inner);
}

TEST_F(Accessible, ListsAreLabelledByTheirCaptionsAndControlsByTheirGroupBoxes) {
    using Relation = QPair<QAccessibleInterface *, QAccessible::Relation>;
    using Relations = QList<Relation>;
    const platform::Window *w = platform::WindowSystem::current().window(main());
    const auto at = [&](std::size_t i) { return of(w->children[i]); };
    QAccessibleInterface *afterCaption = at(4), *beforeCaption = at(5);
    QAccessibleInterface *loaded = of(IDC_LOADEDGROUP), *differences = of(IDC_DIFFGROUP);

    // The caption first, which a screen reader reads; the group box it lies in after.
    EXPECT_EQ(of(IDC_BEFORE)->relations(QAccessible::Label),
              (Relations{{beforeCaption, QAccessible::Label}, {loaded, QAccessible::Label}}));
    EXPECT_EQ(of(IDC_AFTER)->relations(QAccessible::Label),
              (Relations{{afterCaption, QAccessible::Label}, {loaded, QAccessible::Label}}));
    EXPECT_EQ(of(IDC_DIFFS)->relations(QAccessible::Label), (Relations{{differences, QAccessible::Label}}))
        << "the group's only list: its title is the caption";
    // A button gets no caption of its own from the statics around it; the title of its group is
    // its one label.
    EXPECT_EQ(of(IDC_LISTDIFF)->relations(QAccessible::Label), (Relations{{loaded, QAccessible::Label}}));
    // Read each pair as what the other interface is to this one: the group is the caption's label,
    // and the list is labelled by the caption. The caption thus stands in the middle of a chain
    // and reports both ends.
    EXPECT_EQ(beforeCaption->relations(), (Relations{{loaded, QAccessible::Label}, {of(IDC_BEFORE), QAccessible::Labelled}}));
    EXPECT_EQ(at(6)->relations(QAccessible::Labelled), Relations{}) << "a heading labels no list";
    EXPECT_TRUE(of(IDC_BEFORE)->relations(QAccessible::Labelled).isEmpty());

    // The same links seen from the group. It must name each control it holds, in child order, so
    // that both ends of a relation agree.
    const Relations held = loaded->relations(QAccessible::Labelled);
    ASSERT_EQ(held.size(), loaded->childCount());
    for (int i = 0; i < loaded->childCount(); ++i)
        EXPECT_EQ(held[i], Relation(loaded->child(i), QAccessible::Labelled)) << i;
    // Here the list comes first although the headings stand before it among the group's children:
    // the list that takes the title as its caption goes ahead of the controls that are merely
    // inside the box.
    const Relations labels = differences->relations(QAccessible::Labelled);
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_EQ(labels.first(), Relation(of(IDC_DIFFS), QAccessible::Labelled));
    EXPECT_TRUE(of(main())->relations().isEmpty());

    // An untitled group box names nothing; a caption that goes labels nothing.
    SetDlgItemText(main(), IDC_LOADEDGROUP, "");
    ShowWindow(w->children[5], SW_HIDE);
    DestroyWindow(w->children[5]);
    pump();
    // The before list had two labels and has now lost both, its caption by destruction and its
    // group by the empty title. The button had the group alone, so no relation is left to it.
    EXPECT_TRUE(of(IDC_BEFORE)->relations(QAccessible::Label).isEmpty());
    EXPECT_TRUE(of(IDC_LISTDIFF)->relations().isEmpty());
    EXPECT_TRUE(of(IDC_LOADEDGROUP)->relations().isEmpty());
}

TEST_F(Accessible, NamesReadAsShownWithoutTheMnemonicMarker) {
    // In "Fish && &Chips" the pair becomes one ampersand, and the single marker before C is
    // dropped and gives Alt+C. In the row with the odd byte the C++ hex escape ends at the
    // ampersand, which is no hex digit; the byte reads as the four characters \xff and the marked
    // x gives Alt+X.
    const struct {
        const char *trace;
        std::string text;
        QString name;
        QString shortcut;
    } rows[] = {
        {"a doubled marker reads as one", "Fish && &Chips", QStringLiteral("Fish & Chips"), QStringLiteral("Alt+C")},
        {"the marker alone", "&Reset all", QStringLiteral("Reset all"), QStringLiteral("Alt+R")},
        {"only a doubled marker", "a&&b", QStringLiteral("a&b"), QString()},
        {"a marker at the end marks nothing", "end&", QStringLiteral("end"), QString()},
        {"odd bytes read as they show", "bad\xff&x", QStringLiteral("bad\\xffx"), QStringLiteral("Alt+X")},
        {"a tab outside a list is escaped", "a\tb", QStringLiteral("a\\tb"), QString()},
    };
    // Taken by position, as the text is set through the window handle and not through an id.
    const HWND label = platform::WindowSystem::current().window(main())->children.back();  // "List differences"
    for (const auto &row : rows) {
        SCOPED_TRACE(row.trace);
        SetDlgItemText(main(), IDC_RESETALL, row.text.c_str());
        SetDlgItemText(main(), IDC_BYCOUNT, row.text.c_str());
        SetDlgItemText(main(), IDC_DIFFGROUP, row.text.c_str());
        SetWindowText(label, row.text.c_str());
        pump();
        // A push button and a check box offer different first actions, press and toggle, so the
        // key binding is asked for under whichever name comes first. A text without a mnemonic
        // must give an empty list, not a list with an empty string in it.
        for (int id : {IDC_RESETALL, IDC_BYCOUNT}) {
            QAccessibleInterface *button = of(id);
            EXPECT_EQ(button->text(QAccessible::Name), row.name);
            EXPECT_EQ(button->text(QAccessible::Accelerator), row.shortcut);
            const QString action = button->actionInterface()->actionNames().value(0);
            EXPECT_EQ(button->actionInterface()->keyBindingsForAction(action),
                      row.shortcut.isEmpty() ? QStringList() : QStringList{row.shortcut});
        }
        EXPECT_EQ(of(IDC_DIFFGROUP)->text(QAccessible::Name), row.name);
        EXPECT_EQ(of(label)->text(QAccessible::Name), row.name);
    }

    // With this style a static draws its ampersands as they are, so neither the single one nor the
    // doubled pair at the end may be touched.
    const HWND plain = makeChild("STATIC", "Salt & Pepper &&", SS_LEFT | SS_NOPREFIX, 900);
    EXPECT_EQ(of(plain)->text(QAccessible::Name), QStringLiteral("Salt & Pepper &&")) << "SS_NOPREFIX";
    // Qt treats [*] in a window title as the place for its modified mark and would not show it as
    // written. The accessible name has to keep the characters of the caption.
    SetWindowText(main(), "Tarvelin [*] 2");
    pump();
    EXPECT_EQ(of(main())->text(QAccessible::Name), QStringLiteral("Tarvelin [*] 2")) << "the caption as shown";
}

TEST_F(Accessible, ALineReadsAsDrawnWithTheColumnsApart) {
    // The before list breaks its lines at tabs but has no headings: one
    // column, each cell the whole line.
    fill(IDC_BEFORE, {"libfoo\t1  \t00000042\tso\t/usr/lib/libfoo.so", "odd\x1b\t\t2",
                      "tab\\there\\\\\t1  \t00000043\tso\t/tmp/tab\\there\\\\.so"});
    QAccessibleInterface *list = of(IDC_BEFORE);
    ASSERT_EQ(list->tableInterface()->columnCount(), 1);
    // Each column break reads as three spaces. After "1" come its own two trailing blanks and then
    // three more, five in all; the two tabs in a row in the second line give six.
    ASSERT_EQ(list->childCount(), 3);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name),
              QStringLiteral("libfoo   1     00000042   so   /usr/lib/libfoo.so"));
    EXPECT_EQ(list->child(1)->text(QAccessible::Name), QStringLiteral("odd\\e      2")) << "an empty column";
    // The owner's escapes read as shown.
    EXPECT_EQ(list->child(2)->text(QAccessible::Name),
              QStringLiteral("tab\\there\\\\   1     00000043   so   /tmp/tab\\there\\\\.so"));
    EXPECT_EQ(list->child(1)->role(), QAccessible::Cell);
    EXPECT_EQ(list->child(1)->parent(), list);
    EXPECT_EQ(list->indexOfChild(list->child(1)), 1);
    // One past the last line gives null, as does column 1 of a one-column table below. Something
    // that is not this list's own cell has index -1, even when it is a cell of the same kind in
    // another list.
    EXPECT_EQ(list->child(3), nullptr);
    EXPECT_EQ(list->indexOfChild(of(IDC_AFTER)), -1);
    EXPECT_EQ(list->indexOfChild(of(IDC_AFTER)->child(0)), -1) << "another list's cell";

    QAccessibleTableInterface *table = list->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->cellAt(1, 0), list->child(1));
    EXPECT_EQ(table->cellAt(1, 1), nullptr);
    EXPECT_EQ(list->child(1)->tableCellInterface()->rowIndex(), 1);
    EXPECT_TRUE(list->child(1)->tableCellInterface()->columnHeaderCells().isEmpty());

    // Where a tab is no column break it reads as it shows.
    const HWND plain = makeChild("LISTBOX", "", WS_BORDER, 901);
    SendMessage(plain, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a\tb"));
    pump();
    EXPECT_EQ(of(plain)->child(0)->text(QAccessible::Name), QStringLiteral("a\\tb"));
}

TEST_F(Accessible, TheDifferencesListIsATableHeadedByItsHeadings) {
    // Given out of order and with uneven fields. The line "extra" has six fields for five columns,
    // so the sixth joins the last cell behind the gap of a tab; "odd" has three, so its last two
    // cells are empty but still exist.
    fill(IDC_DIFFS, {"libfoo\t1  \t00000042\tso\t/usr/lib/libfoo.so", "odd\x1b\t\t2",
                     "extra\t1\t2\t3\t/a path\tand more"});
    // The index counts sorted lines, so 0 selects "extra", although it was added last.
    send(IDC_DIFFS, LB_SETCURSEL, 0);
    pump();
    QAccessibleInterface *diffs = of(IDC_DIFFS);
    QAccessibleTableInterface *table = diffs->tableInterface();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columnCount(), 5);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(diffs->childCount(), 15) << "its cells, row by row";

    const platform::Window *w = platform::WindowSystem::current().window(main());
    const QStringList headings = {QStringLiteral("name"), QStringLiteral("count"), QStringLiteral("handle"),
                                  QStringLiteral("type"), QStringLiteral("path / file name")};
    const QStringList fields[] = {  // the list sorts its lines
        {QStringLiteral("extra"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
         QStringLiteral("/a path   and more")},
        {QStringLiteral("libfoo"), QStringLiteral("1"), QStringLiteral("00000042"), QStringLiteral("so"),
         QStringLiteral("/usr/lib/libfoo.so")},
        {QStringLiteral("odd\\e"), QString(), QStringLiteral("2"), QString(), QString()},
    };
    for (int column = 0; column < 5; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(table->columnDescription(column), headings[column]);
        for (int row = 0; row < 3; ++row) {
            QAccessibleInterface *cell = table->cellAt(row, column);
            ASSERT_NE(cell, nullptr);
            // Children are numbered row by row, row * 5 + column: the cell in row 2, column 3 is
            // child 13. Both the lookup and its inverse must follow this one numbering.
            EXPECT_EQ(cell, diffs->child(row * 5 + column));
            EXPECT_EQ(diffs->indexOfChild(cell), row * 5 + column);
            EXPECT_EQ(cell->role(), QAccessible::Cell);
            EXPECT_EQ(cell->text(QAccessible::Name), fields[row][column]) << "row " << row;
            EXPECT_EQ(cell->tableCellInterface()->columnIndex(), column);
            EXPECT_EQ(cell->tableCellInterface()->rowIndex(), row);
            // The heading is the static on screen, as the window's tree has it.
            EXPECT_EQ(cell->tableCellInterface()->columnHeaderCells(),
                      QList<QAccessibleInterface *>{of(w->children[6 + static_cast<std::size_t>(column)])});
            EXPECT_EQ(cell->state().selected, row == 0);
        }
    }
    EXPECT_EQ(table->selectedCells().size(), 5) << "the selected line's cells";
    // Each cell lies under its heading, left to right, within its line.
    for (int column = 1; column < 5; ++column)
        EXPECT_LT(table->cellAt(0, column - 1)->rect().left(), table->cellAt(0, column)->rect().left()) << column;
    // Tried on the first and the last column of a line, because a hit test that found the row
    // alone would give the same cell for both points.
    const QRect first = table->cellAt(0, 0)->rect(), last = table->cellAt(0, 4)->rect();
    EXPECT_EQ(diffs->childAt(last.center().x(), last.center().y()), table->cellAt(0, 4));
    EXPECT_EQ(diffs->childAt(first.center().x(), first.center().y()), table->cellAt(0, 0));

    // Statics on one line just above a list that breaks its lines at tabs
    // head its columns; not a static on a line further up, nor statics
    // above a list that breaks nothing, nor a caption alone.
    makeChildAt("STATIC", "a", SS_LEFT, 902, 2000, 2010, 50, 10);
    // Two pixels lower than its neighbour and still on the same line: headings need not be aligned
    // to the pixel. The static made next is 20 pixels above the first, which makes it another line
    // and leaves two columns.
    makeChildAt("STATIC", "b", SS_LEFT, 903, 2060, 2012, 50, 10);
    makeChildAt("STATIC", "further up", SS_LEFT, 904, 2120, 1990, 50, 10);
    const HWND tabbed = makeChildAt("LISTBOX", "", WS_BORDER | LBS_USETABSTOPS, 905, 2000, 2030, 200, 60);
    // These two stand above the second list much as the pair above stands over the first, 20
    // pixels from its top. What differs is the missing tab style, so that alone must keep the list
    // at one column.
    makeChildAt("STATIC", "c", SS_LEFT, 906, 2000, 2110, 50, 10);
    makeChildAt("STATIC", "d", SS_LEFT, 907, 2060, 2110, 50, 10);
    const HWND untabbed = makeChildAt("LISTBOX", "", WS_BORDER, 908, 2000, 2130, 200, 60);
    EXPECT_EQ(of(tabbed)->tableInterface()->columnCount(), 2);
    EXPECT_EQ(of(tabbed)->tableInterface()->columnDescription(1), QStringLiteral("b"));
    EXPECT_EQ(of(untabbed)->tableInterface()->columnCount(), 1);
    EXPECT_EQ(of(IDC_BEFORE)->tableInterface()->columnCount(), 1) << "its caption alone above it";
}

TEST_F(Accessible, ListStatesFollowTheSelectionTheFocusAndTheTopIndex) {
    fill(IDC_BEFORE, 20);
    send(IDC_BEFORE, LB_SETCURSEL, 3);
    pump();
    QAccessibleInterface *list = of(IDC_BEFORE);
    EXPECT_TRUE(list->child(3)->state().selected);
    EXPECT_FALSE(list->child(4)->state().selected);
    EXPECT_FALSE(list->child(3)->state().focused) << "the focus is elsewhere";
    EXPECT_EQ(list->tableInterface()->selectedRows(), QList<int>{3});
    EXPECT_EQ(list->focusChild(), nullptr);

    SetFocus(item(IDC_BEFORE));
    pump();
    EXPECT_TRUE(list->state().focused);
    EXPECT_TRUE(list->child(3)->state().focused);
    EXPECT_FALSE(list->child(0)->state().focused);
    // The list and the main window both answer with the cell, so a client that starts at the top
    // reaches the line and does not stop at the list.
    EXPECT_EQ(list->focusChild(), list->child(3));
    EXPECT_EQ(of(main())->focusChild(), list->child(3));

    send(IDC_BEFORE, LB_SETTOPINDEX, 5);
    pump();
    EXPECT_TRUE(list->child(3)->state().offscreen) << "scrolled out of view";
    EXPECT_FALSE(list->child(5)->state().offscreen);
    EXPECT_EQ(list->childAt(list->child(5)->rect().center().x(), list->child(5)->rect().center().y()),
              list->child(5));

    // Disables the main window and not the list, whose state must therefore take in the windows
    // around it.
    EnableWindow(main(), FALSE);
    pump();
    EXPECT_TRUE(list->state().disabled) << "the window it lies in is disabled";
    EXPECT_TRUE(list->child(5)->state().disabled);
}

TEST_F(Accessible, SelectingAnItemIsAClickOnItsRowScrolledIntoView) {
    fill(IDC_BEFORE, 30);
    QAccessibleInterface *list = of(IDC_BEFORE);
    const int rows = platform::visibleRows(item(IDC_BEFORE));
    ASSERT_LT(rows, 25);

    act(list->child(25), QAccessibleActionInterface::pressAction());
    EXPECT_EQ(send(IDC_BEFORE, LB_GETCURSEL), LB_ERR) << "posted as input, not done at once";
    pump();
    EXPECT_EQ(send(IDC_BEFORE, LB_GETCURSEL), 25);
    const LRESULT top = send(IDC_BEFORE, LB_GETTOPINDEX);
    EXPECT_TRUE(top <= 25 && 25 < top + rows) << "top index " << top;
    EXPECT_EQ(GetFocus(), item(IDC_BEFORE)) << "a click gives the list the focus";
    EXPECT_FALSE(commands.empty());
    EXPECT_EQ(std::count(commands.begin(), commands.end(), IDC_BEFORE), static_cast<long>(commands.size()))
        << "the parent heard from the list (its focus and its new selection)";

    EXPECT_TRUE(list->tableInterface()->selectRow(1));
    pump();
    EXPECT_EQ(send(IDC_BEFORE, LB_GETCURSEL), 1);
    EXPECT_EQ(send(IDC_BEFORE, LB_GETTOPINDEX), 1) << "scrolled up just far enough";
    EXPECT_FALSE(list->tableInterface()->unselectRow(1));

    // Setting the focus to a cell goes the same way as pressing it, and the line ends up selected
    // too.
    act(list->child(4), QAccessibleActionInterface::setFocusAction());
    pump();
    EXPECT_EQ(send(IDC_BEFORE, LB_GETCURSEL), 4);

    // What the user cannot reach takes nothing.
    EnableWindow(item(IDC_BEFORE), FALSE);
    pump();
    // The action is still listed on a disabled list, as act requires, and doing it has no effect.
    // selectRow has a result to give and says false.
    act(list->child(7), QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(list->tableInterface()->selectRow(8));
    pump();
    EXPECT_EQ(send(IDC_BEFORE, LB_GETCURSEL), 4);
}

TEST_F(Accessible, ButtonsArePressedAndToggledAsClicks) {
    // Both actions are posted before a single pump, so the commands must arrive in the order in
    // which the actions were asked for.
    act(of(IDC_LISTDIFF), QAccessibleActionInterface::pressAction());
    act(of(IDC_BYCOUNT), QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(commands.empty()) << "posted as input, not done at once";
    pump();
    EXPECT_EQ(commands, (std::vector<WPARAM>{IDC_LISTDIFF, IDC_BYCOUNT}));
    EXPECT_EQ(send(IDC_BYCOUNT, BM_GETCHECK), 1);
    EXPECT_TRUE(of(IDC_BYCOUNT)->state().checked);
    EXPECT_TRUE(of(IDC_BYCOUNT)->state().checkable);
    // A null action interface tells a client that there is nothing to do here, where an empty list
    // of actions would leave it to find out.
    EXPECT_EQ(of(IDC_DIFFGROUP)->actionInterface(), nullptr) << "a group box does nothing";

    commands.clear();
    EnableWindow(item(IDC_LISTDIFF), FALSE);
    pump();
    EXPECT_TRUE(of(IDC_LISTDIFF)->state().disabled);
    act(of(IDC_LISTDIFF), QAccessibleActionInterface::pressAction());
    pump();
    EXPECT_TRUE(commands.empty()) << "a disabled button takes no press";
}

TEST_F(Accessible, ACellWhoseLineMayHaveChangedIsANewInterface) {
    fill(IDC_AFTER, 10);
    QAccessibleInterface *list = of(IDC_AFTER);
    // The cells are followed by id and not by pointer. Once Qt has deleted an interface its id
    // gives null, whereas the old pointer would dangle and a new cell might even be placed at the
    // same address.
    const QAccessible::Id second = QAccessible::uniqueId(list->child(2));
    EXPECT_EQ(QAccessible::accessibleInterface(second), list->child(2)) << "kept while the lines stay";
    // As many lines again, other ones.  A client may keep what a cell read
    // (cells are not transient to AT-SPI): the cell of another line is
    // another object.
    send(IDC_AFTER, LB_RESETCONTENT);
    std::vector<std::string> others;
    for (int i = 0; i < 10; ++i) others.push_back("other" + std::to_string(100 + i));
    fill(IDC_AFTER, others);
    EXPECT_EQ(QAccessible::accessibleInterface(second), nullptr);
    ASSERT_NE(list->child(2), nullptr);
    EXPECT_TRUE(list->child(2)->isValid());
    EXPECT_EQ(list->child(2)->text(QAccessible::Name), QStringLiteral("other102"));

    // Now the list shrinks from ten lines to three. The old cell must go, and asking for its index
    // again must not make a new one.
    const QAccessible::Id seventh = QAccessible::uniqueId(list->child(7));
    send(IDC_AFTER, LB_RESETCONTENT);
    fill(IDC_AFTER, 3);
    EXPECT_EQ(QAccessible::accessibleInterface(seventh), nullptr);
    EXPECT_EQ(list->child(7), nullptr);

    // The id is taken while the list still lives. After DestroyWindow neither the list's interface
    // nor its cells may be used, so the id is the one thing left to ask with.
    const QAccessible::Id now = QAccessible::uniqueId(list->child(2));
    DestroyWindow(item(IDC_AFTER));
    pump();
    EXPECT_EQ(QAccessible::accessibleInterface(now), nullptr) << "the list's cells go with it";
}

TEST_F(Accessible, FocusComingIntoAListWithNothingSelectedIsOnTheLineItsFocusFrameMarks) {
    fill(IDC_BEFORE, 20);
    QAccessibleInterface *list = of(IDC_BEFORE);
    const struct {
        const char *trace;
        int top;
        int focused;  // the line the focus frame marks: the list's caret, here its top line
    } rows[] = {{"at the top", 0, 0}, {"scrolled", 5, 5}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.trace);
        // The focus goes to a button first, so that each pass has a real move of focus into the
        // list. In the second pass it would otherwise still be there from the first.
        SetFocus(item(IDC_LISTDIFF));
        send(IDC_BEFORE, LB_SETTOPINDEX, static_cast<WPARAM>(row.top));
        pump();
        // Guards the premise: scrolling must not have selected a line, or the focus would follow
        // the selection and not the frame.
        ASSERT_EQ(send(IDC_BEFORE, LB_GETCURSEL), LB_ERR);
        SetFocus(item(IDC_BEFORE));
        pump();
        ASSERT_EQ(send(IDC_BEFORE, LB_GETCARETINDEX), row.focused);
        QAccessibleInterface *line = list->child(row.focused);
        EXPECT_EQ(list->focusChild(), line);
        EXPECT_EQ(of(main())->focusChild(), line);
        EXPECT_TRUE(line->state().focused);
        // The line has the focus without being selected, the reverse of a list that has a
        // selection but not the focus. A client must be able to tell them apart.
        EXPECT_FALSE(line->state().selected);
        EXPECT_TRUE(list->tableInterface()->selectedRows().isEmpty());
    }

    // The first Down selects what the control says (here the first line),
    // and the focus follows it.
    PostMessage(item(IDC_BEFORE), WM_KEYDOWN, VK_DOWN, 0);
    pump();
    // The selected line is read back from the list and not written as a number, so the check is
    // that the focus follows the selection, wherever the key puts it.
    const int selected = static_cast<int>(send(IDC_BEFORE, LB_GETCURSEL));
    ASSERT_NE(selected, LB_ERR);
    EXPECT_EQ(list->focusChild(), list->child(selected));
    EXPECT_TRUE(list->child(selected)->state().selected);
    EXPECT_EQ(list->child(selected)->role(), QAccessible::Cell) << "a screen reader tells a cell selected";
}

TEST_F(Accessible, TheAboutBoxIsADialogWithItsIconAsAnImage) {
    // A modeless dialog, so the test keeps control while it is open. The procedure answers true to
    // WM_INITDIALOG alone, which leaves the first focus to the dialog manager and the other
    // messages to their default handling.
    const HWND about = CreateDialog(testing_support::loadProgramInstance(), MAKEINTRESOURCE(IDD_ABOUT), main(),
                                    [](HWND, UINT message, WPARAM, LPARAM) -> BOOL { return message == WM_INITDIALOG; });
    ASSERT_NE(about, 0);
    pump();
    QAccessibleInterface *box = of(about);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::Dialog);
    EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("Tarvelin ... V 1.10"));
    // Goes one level deep, so what lies in the frame does not appear among the children of the box
    // and has to be asked for separately.
    const auto childrenOf = [](QAccessibleInterface *node) {
        std::vector<std::pair<QAccessible::Role, QString>> children;
        for (int i = 0; i < node->childCount(); ++i)
            children.emplace_back(node->child(i)->role(), node->child(i)->text(QAccessible::Name));
        return children;
    };
    // The frame holds the texts and OK; the icon lies outside it.
    const auto children = childrenOf(box);
    ASSERT_EQ(children.size(), 2u);
    // The frame has no title, yet it still counts as a group: its name is empty and its contents
    // are nested in it all the same.
    EXPECT_EQ(children[0], std::make_pair(QAccessible::Grouping, QString()));
    EXPECT_EQ(children[1], std::make_pair(QAccessible::Graphic, QStringLiteral("Tarvelin")));
    const auto framed = childrenOf(box->child(0));
    ASSERT_EQ(framed.size(), 4u);
    EXPECT_EQ(framed[0].first, QAccessible::StaticText);
    EXPECT_EQ(framed[1], std::make_pair(QAccessible::PushButton, QStringLiteral("OK")));
    EXPECT_EQ(framed[2].first, QAccessible::StaticText);
    EXPECT_EQ(framed[3].first, QAccessible::StaticText);
    DestroyWindow(about);
    pump();
}

}  // namespace
