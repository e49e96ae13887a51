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

class Accessible : public QtWindows {
protected:
    QAccessibleInterface *of(HWND hwnd) const { return QAccessible::queryAccessibleInterface(widgetOf(hwnd)); }
    QAccessibleInterface *of(int id) const { return of(item(id)); }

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
    LRESULT send(int id, UINT message, WPARAM wParam = 0) { return SendDlgItemMessage(main(), id, message, wParam, 0); }

    static void act(QAccessibleInterface *iface, const QString &action) {
        ASSERT_NE(iface, nullptr);
        ASSERT_NE(iface->actionInterface(), nullptr) << iface->text(QAccessible::Name).toStdString();
        ASSERT_TRUE(iface->actionInterface()->actionNames().contains(action)) << action.toStdString();
        iface->actionInterface()->doAction(action);
    }

    // A child window of the main window, made as the program would.
    HWND makeChild(const char *className, const char *text, DWORD style, int id) {
        const HWND made = CreateWindow(className, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 120, 60, main(),
                                       static_cast<HMENU>(id), 0, nullptr);
        pump();
        return made;
    }
};

TEST_F(Accessible, EveryWindowIsOursAndTheTreeIsThePlatformsInTabOrder) {
    QAccessibleInterface *window = of(main());
    ASSERT_NE(dynamic_cast<AccessibleControl *>(window), nullptr) << "not Qt's plain interface";
    EXPECT_EQ(window->role(), QAccessible::Window);
    EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("Tarvelin"));

    const platform::Window *w = platform::WindowSystem::current().window(main());
    ASSERT_EQ(window->childCount(), static_cast<int>(w->children.size()) + 1) << "the menu bar, then the controls";
    EXPECT_EQ(window->child(0)->role(), QAccessible::MenuBar);
    for (std::size_t i = 0; i < w->children.size(); ++i) {
        SCOPED_TRACE(i);
        QAccessibleInterface *child = window->child(static_cast<int>(i) + 1);
        ASSERT_NE(dynamic_cast<AccessibleControl *>(child), nullptr);
        EXPECT_EQ(child, of(w->children[i]));
        EXPECT_EQ(child->parent(), window) << "no node stands for the client area";
        EXPECT_EQ(window->indexOfChild(child), static_cast<int>(i) + 1);
    }

    const struct {
        int id;
        QAccessible::Role role;
        const char *name;
    } controls[] = {
        {IDC_LISTDIFF, QAccessible::PushButton, "List differences"},
        {IDC_BYCOUNT, QAccessible::CheckBox, "by count"},
        {IDC_DIFFGROUP, QAccessible::Grouping, "differences"},
        {IDC_BEFORE, QAccessible::List, "modules (before starting prg)"},
        {IDC_AFTER, QAccessible::List, "modules (after starting prg)"},
        {IDC_DIFFS, QAccessible::List, "differences"},
    };
    for (const auto &control : controls) {
        SCOPED_TRACE(control.name);
        EXPECT_EQ(of(control.id)->role(), control.role);
        EXPECT_EQ(of(control.id)->text(QAccessible::Name), QString::fromUtf8(control.name));
    }
    EXPECT_EQ(of(w->children.back())->role(), QAccessible::StaticText);
}

TEST_F(Accessible, NamesReadAsShownWithoutTheMnemonicMarker) {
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
    const HWND label = platform::WindowSystem::current().window(main())->children.back();  // "List differences"
    for (const auto &row : rows) {
        SCOPED_TRACE(row.trace);
        SetDlgItemText(main(), IDC_RESETALL, row.text.c_str());
        SetDlgItemText(main(), IDC_BYCOUNT, row.text.c_str());
        SetDlgItemText(main(), IDC_DIFFGROUP, row.text.c_str());
        SetWindowText(label, row.text.c_str());
        pump();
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

    const HWND plain = makeChild("STATIC", "Salt & Pepper &&", SS_LEFT | SS_NOPREFIX, 900);
    EXPECT_EQ(of(plain)->text(QAccessible::Name), QStringLiteral("Salt & Pepper &&")) << "SS_NOPREFIX";
    SetWindowText(main(), "Tarvelin [*] 2");
    pump();
    EXPECT_EQ(of(main())->text(QAccessible::Name), QStringLiteral("Tarvelin [*] 2")) << "the caption as shown";
}

TEST_F(Accessible, ListItemsReadTheirRowsWithTheColumnsApart) {
    fill(IDC_DIFFS, {"libfoo\t1  \t00000042\tso\t/usr/lib/libfoo.so", "odd\x1b\t\t2",
                     "tab\\there\\\\\t1  \t00000043\tso\t/tmp/tab\\there\\\\.so"});
    QAccessibleInterface *diffs = of(IDC_DIFFS);
    ASSERT_EQ(diffs->childCount(), 3);
    EXPECT_EQ(diffs->child(0)->text(QAccessible::Name),
              QStringLiteral("libfoo   1     00000042   so   /usr/lib/libfoo.so"));
    EXPECT_EQ(diffs->child(1)->text(QAccessible::Name), QStringLiteral("odd\\e      2")) << "an empty column";
    // The owner's escapes read as shown.
    EXPECT_EQ(diffs->child(2)->text(QAccessible::Name),
              QStringLiteral("tab\\there\\\\   1     00000043   so   /tmp/tab\\there\\\\.so"));
    EXPECT_EQ(diffs->child(1)->role(), QAccessible::ListItem);
    EXPECT_EQ(diffs->child(1)->parent(), diffs);
    EXPECT_EQ(diffs->indexOfChild(diffs->child(1)), 1);
    EXPECT_EQ(diffs->child(3), nullptr);
    EXPECT_EQ(diffs->indexOfChild(of(IDC_BEFORE)), -1);

    QAccessibleTableInterface *table = diffs->tableInterface();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->columnCount(), 1);
    EXPECT_EQ(table->cellAt(1, 0), diffs->child(1));
    EXPECT_EQ(diffs->child(1)->tableCellInterface()->rowIndex(), 1);

    // Where a tab is no column break it reads as it shows.
    const HWND plain = makeChild("LISTBOX", "", WS_BORDER, 901);
    SendMessage(plain, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a\tb"));
    pump();
    EXPECT_EQ(of(plain)->child(0)->text(QAccessible::Name), QStringLiteral("a\\tb"));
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
    EXPECT_EQ(list->focusChild(), list->child(3));
    EXPECT_EQ(of(main())->focusChild(), list->child(3));

    send(IDC_BEFORE, LB_SETTOPINDEX, 5);
    pump();
    EXPECT_TRUE(list->child(3)->state().offscreen) << "scrolled out of view";
    EXPECT_FALSE(list->child(5)->state().offscreen);
    EXPECT_EQ(list->childAt(list->child(5)->rect().center().x(), list->child(5)->rect().center().y()),
              list->child(5));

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

    act(list->child(4), QAccessibleActionInterface::setFocusAction());
    pump();
    EXPECT_EQ(send(IDC_BEFORE, LB_GETCURSEL), 4);

    // What the user cannot reach takes nothing.
    EnableWindow(item(IDC_BEFORE), FALSE);
    pump();
    act(list->child(7), QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(list->tableInterface()->selectRow(8));
    pump();
    EXPECT_EQ(send(IDC_BEFORE, LB_GETCURSEL), 4);
}

TEST_F(Accessible, ButtonsArePressedAndToggledAsClicks) {
    act(of(IDC_LISTDIFF), QAccessibleActionInterface::pressAction());
    act(of(IDC_BYCOUNT), QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(commands.empty()) << "posted as input, not done at once";
    pump();
    EXPECT_EQ(commands, (std::vector<WPARAM>{IDC_LISTDIFF, IDC_BYCOUNT}));
    EXPECT_EQ(send(IDC_BYCOUNT, BM_GETCHECK), 1);
    EXPECT_TRUE(of(IDC_BYCOUNT)->state().checked);
    EXPECT_TRUE(of(IDC_BYCOUNT)->state().checkable);
    EXPECT_EQ(of(IDC_DIFFGROUP)->actionInterface(), nullptr) << "a group box does nothing";

    commands.clear();
    EnableWindow(item(IDC_LISTDIFF), FALSE);
    pump();
    EXPECT_TRUE(of(IDC_LISTDIFF)->state().disabled);
    act(of(IDC_LISTDIFF), QAccessibleActionInterface::pressAction());
    pump();
    EXPECT_TRUE(commands.empty()) << "a disabled button takes no press";
}

TEST_F(Accessible, AnItemThatIsGoneTakesItsInterfaceAlong) {
    fill(IDC_AFTER, 10);
    QAccessibleInterface *list = of(IDC_AFTER);
    const QAccessible::Id seventh = QAccessible::uniqueId(list->child(7));
    const QAccessible::Id second = QAccessible::uniqueId(list->child(2));
    send(IDC_AFTER, LB_RESETCONTENT);
    fill(IDC_AFTER, 3);
    EXPECT_EQ(QAccessible::accessibleInterface(seventh), nullptr);
    EXPECT_EQ(list->child(7), nullptr);
    EXPECT_EQ(QAccessible::accessibleInterface(second), list->child(2)) << "an item that is still there stays";
    EXPECT_TRUE(list->child(2)->isValid());

    DestroyWindow(item(IDC_AFTER));
    pump();
    EXPECT_EQ(QAccessible::accessibleInterface(second), nullptr) << "the list's items go with it";
}

TEST_F(Accessible, TheAboutBoxIsADialogWithItsIconAsAnImage) {
    const HWND about = CreateDialog(testing_support::loadProgramInstance(), MAKEINTRESOURCE(IDD_ABOUT), main(),
                                    [](HWND, UINT message, WPARAM, LPARAM) -> BOOL { return message == WM_INITDIALOG; });
    ASSERT_NE(about, 0);
    pump();
    QAccessibleInterface *box = of(about);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::Dialog);
    EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("Tarvelin ... V 1.10"));
    std::vector<std::pair<QAccessible::Role, QString>> children;
    for (int i = 0; i < box->childCount(); ++i)
        children.emplace_back(box->child(i)->role(), box->child(i)->text(QAccessible::Name));
    ASSERT_EQ(children.size(), 6u);
    EXPECT_EQ(children[1], std::make_pair(QAccessible::PushButton, QStringLiteral("OK")));
    EXPECT_EQ(children[4], std::make_pair(QAccessible::Graphic, QStringLiteral("Tarvelin")));
    EXPECT_EQ(children[5], std::make_pair(QAccessible::Grouping, QString()));
    DestroyWindow(about);
    pump();
}

}  // namespace
