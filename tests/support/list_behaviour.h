// What a list box does with the user's keys, clicks, wheel and scroll bars,
// as one table of cases.  Each test program plays it through its own
// driver: the control alone (the input posted as the platform's messages),
// and each presentation through its real input path (Qt's key and mouse
// events to the widget, the terminal's keys and mouse decoded).  A
// presentation that computes any of it again, and drifts, fails here.
//
// Expected values depend on what the presentation shows, so they are given
// in the rows the list shows, the font's average character and the view's
// width, all of which the list reports.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

// What the user does.
struct ListInput {
    enum class Kind { Key, Click, DoubleClick, Wheel, Bar };
    Kind kind = Kind::Key;
    WORD key = 0;      // Key: a virtual key
    int row = 0;       // Click, DoubleClick: the row shown, counted from the top row
    int notches = 0;   // Wheel: down when positive
    UINT bar = 0;      // Bar: WM_VSCROLL or WM_HSCROLL
    WORD code = 0;     // Bar: an SB_ code; a thumb code drags the thumb to the bar's end
};

// The list under test in a presentation, and the user's hands on it.
class ListBoxDriver {
public:
    virtual ~ListBoxDriver() = default;
    // A shown list box of `count` items in a window of its own, with the
    // focus; LBS_NOTIFY, a border and both scroll bars.
    virtual HWND make(int count) = 0;
    // Does `input` as the user does it; settle() then handles what it posted.
    virtual void perform(const ListInput &input) = 0;
    // Handles everything posted and everything that needs painting.
    virtual void settle() = 0;
    // The notification codes the list sent its parent since the last call.
    virtual std::vector<WORD> takeNotifications() = 0;
};

// Each test program's own driver.
std::unique_ptr<ListBoxDriver> makeListBoxDriver();

// A value that goes with the rows the list shows: base + perRow * rows.
struct ByRows {
    int base = 0;
    int perRow = 0;
    int at(int rows) const { return base + perRow * rows; }
};

// A horizontal offset: lines (the font's average character) and pages (the
// view's width less a line), or the end of what the list scrolls across.
struct Across {
    int lines = 0;
    int pages = 0;
    bool end = false;
};

struct ListSetup {
    UINT message;  // LB_SETCURSEL, LB_SETTOPINDEX, LB_SETCARETINDEX: what the program did first
    ByRows index;
};

struct ListCase {
    const char *name;  // a test name: letters and digits
    std::vector<ListSetup> setup;
    std::vector<ListInput> inputs;
    ByRows selection;
    ByRows caret;
    ByRows top;
    Across offset;
    int selectionChanges = 0;  // LBN_SELCHANGE the parent heard
    int doubleClicks = 0;      // LBN_DBLCLK
};

// The cases whose inputs `offered` says the presentation gives the user a
// way to do (the terminal has no double click, say); every case without one.
std::vector<ListCase> listBoxCases(const std::function<bool(const ListInput &)> &offered = {});
std::string listCaseName(const testing::TestParamInfo<ListCase> &info);
// A case in a failure's message: by its name.
void PrintTo(const ListCase &c, std::ostream *out);

class ListBoxBehaviour : public testing::TestWithParam<ListCase> {};

}  // namespace testing_support
