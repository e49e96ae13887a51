// The list box's behaviour table through the terminal presentation: keys as
// ncurses reads them, decoded; clicks, the wheel and the scroll bars as
// mouse events on the cells of the screen drawn, each going where the
// drawing put it.  The terminal has no double click, no thumb to drag and
// no way to the ends of a bar but its track.
#include <windows.h>

#include <curses.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cells_presentation.h"
#include "host_window.h"
#include "list_behaviour.h"
#include "presentation/terminal/draw.h"
#include "presentation/terminal/keys.h"
#include "presentation/terminal/terminal_input.h"
#include "user/window_system.h"

namespace testing_support {

namespace {

using platform::terminal::Hit;
using platform::terminal::MouseEvent;

constexpr int listId = 103;
constexpr int screenCols = 100, screenRows = 40;

wint_t cursesKey(WORD virtualKey) {
    switch (virtualKey) {
    case VK_UP: return KEY_UP;
    case VK_DOWN: return KEY_DOWN;
    case VK_PRIOR: return KEY_PPAGE;
    case VK_NEXT: return KEY_NPAGE;
    case VK_HOME: return KEY_HOME;
    case VK_END: return KEY_END;
    case VK_LEFT: return KEY_LEFT;
    case VK_RIGHT: return KEY_RIGHT;
    default: ADD_FAILURE() << "no terminal key for " << virtualKey; return 0;
    }
}

// The part of a scroll bar that a code's click is on; None for codes the terminal has no part for.
Hit::Kind barPart(UINT bar, WORD code) {
    const bool down = bar == WM_VSCROLL;
    switch (code) {
    case SB_LINEUP: return down ? Hit::Kind::LineUp : Hit::Kind::ScrollLeft;
    case SB_LINEDOWN: return down ? Hit::Kind::LineDown : Hit::Kind::ScrollRight;
    case SB_PAGEUP: return down ? Hit::Kind::PageUp : Hit::Kind::PageLeft;
    case SB_PAGEDOWN: return down ? Hit::Kind::PageDown : Hit::Kind::PageRight;
    default: return Hit::Kind::None;
    }
}

bool offered(const ListInput &input) {
    if (input.kind == ListInput::Kind::DoubleClick) return false;
    return input.kind != ListInput::Kind::Bar || barPart(input.bar, input.code) != Hit::Kind::None;
}

class TerminalDriver final : public ListBoxDriver, private platform::terminal::TerminalInput::Terminal {
public:
    HWND make(int count) override {
        list_ = host_.addListBox(listId, LBS_NOTIFY | LBS_HASSTRINGS | WS_HSCROLL, 180);
        for (int i = 0; i < count; ++i) {
            const std::string text = "item" + std::to_string(100 + i);
            SendMessage(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        ShowWindow(host_.handle(), SW_SHOWNORMAL);
        SetFocus(list_);
        return list_;
    }

    void perform(const ListInput &input) override {
        switch (input.kind) {
        case ListInput::Kind::Key:
            input_.onKey(platform::terminal::decodeKey({true, cursesKey(input.key)}, false));
            break;
        case ListInput::Kind::Click: clickOn(Hit::Kind::ClientPoint, input.row, MouseEvent::Button::Left); break;
        case ListInput::Kind::Wheel:
            for (int i = 0; i < std::abs(input.notches); ++i)
                clickOn(Hit::Kind::ClientPoint, 0,
                        input.notches > 0 ? MouseEvent::Button::WheelDown : MouseEvent::Button::WheelUp);
            break;
        case ListInput::Kind::Bar: clickBar(barPart(input.bar, input.code)); break;
        case ListInput::Kind::DoubleClick: ADD_FAILURE() << "the terminal has no double click"; break;
        }
    }

    void settle() override {
        platform::WindowSystem &system = platform::WindowSystem::current();
        while (system.hasPosted() || system.windowNeedingPaint() != 0) {
            MSG message;
            if (!GetMessage(&message, 0, 0, 0)) break;
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }

    std::vector<WORD> takeNotifications() override {
        std::vector<WORD> codes;
        for (const Notification &n : host_.notifications())
            if (n.id == listId) codes.push_back(n.code);
        host_.clearNotifications();
        return codes;
    }

private:
    void beep() override {}
    void resized() override {}
    void redraw(bool) override {}

    // A mouse event on the `nth` row of the screen, as it is drawn now,
    // that holds a cell of the list doing `kind`.
    void clickOn(Hit::Kind kind, int nth, MouseEvent::Button button) {
        const platform::terminal::Screen screen = platform::terminal::drawScreen(screenCols, screenRows, view_);
        for (int row = 0; row < screen.canvas.rows(); ++row)
            for (int col = 0; col < screen.canvas.cols(); ++col) {
                const Hit &hit = screen.canvas.at(col, row).hit;
                if (hit.kind != kind || hit.window != list_) continue;
                if (nth-- > 0) break;  // the next row
                input_.onMouse(MouseEvent{col, row, button}, &screen.canvas);
                return;
            }
        ADD_FAILURE() << "no cell of the list does " << static_cast<int>(kind);
    }

    // A click on a scroll bar as the user aims it: on an arrow, or on the
    // track's cell right before or after the thumb as drawn, which must
    // scroll toward the click.
    void clickBar(Hit::Kind kind) {
        const bool page = kind == Hit::Kind::PageUp || kind == Hit::Kind::PageDown || kind == Hit::Kind::PageLeft ||
                          kind == Hit::Kind::PageRight;
        if (!page) {
            clickOn(kind, 0, MouseEvent::Button::Left);
            return;
        }
        const bool down = kind == Hit::Kind::PageUp || kind == Hit::Kind::PageDown;
        const int step = kind == Hit::Kind::PageUp || kind == Hit::Kind::PageLeft ? -1 : 1;
        const platform::terminal::Screen screen = platform::terminal::drawScreen(screenCols, screenRows, view_);
        const platform::terminal::Canvas &canvas = screen.canvas;
        // The bar is the column (or row) of its first arrow; the thumb is on it.
        const Hit::Kind arrow = down ? Hit::Kind::LineUp : Hit::Kind::ScrollLeft;
        for (int row = 0; row < canvas.rows(); ++row)
            for (int col = 0; col < canvas.cols(); ++col) {
                const Hit &hit = canvas.at(col, row).hit;
                if (hit.kind != arrow || hit.window != list_) continue;
                for (int at = 1; down ? row + at < canvas.rows() : col + at < canvas.cols(); ++at) {
                    const int c = down ? col : col + at, r = down ? row + at : row;
                    if (canvas.at(c, r).role != platform::terminal::Role::Thumb) continue;
                    const int beside = at + step;
                    const int bc = down ? col : col + beside, br = down ? row + beside : row;
                    ASSERT_GT(beside, 0) << "no track before the thumb";
                    ASSERT_TRUE(canvas.inside(bc, br));
                    const Hit::Kind there = canvas.at(bc, br).hit.kind;
                    const bool onArrow = there == Hit::Kind::LineUp || there == Hit::Kind::LineDown ||
                                         there == Hit::Kind::ScrollLeft || there == Hit::Kind::ScrollRight;
                    ASSERT_TRUE(canvas.at(bc, br).role == platform::terminal::Role::ScrollBar && !onArrow)
                        << "no track " << (step < 0 ? "before" : "after") << " the thumb";
                    input_.onMouse(MouseEvent{bc, br, MouseEvent::Button::Left}, &canvas);
                    return;
                }
                ADD_FAILURE() << "no thumb on the bar";
                return;
            }
        ADD_FAILURE() << "no bar with an arrow " << static_cast<int>(arrow);
    }

    HostWindow host_{std::make_unique<CellsPresentation>()};
    platform::terminal::ViewState view_;
    platform::terminal::TerminalInput input_{view_, *this};
    HWND list_ = 0;
};

}  // namespace

std::unique_ptr<ListBoxDriver> makeListBoxDriver() { return std::make_unique<TerminalDriver>(); }

INSTANTIATE_TEST_SUITE_P(Terminal, ListBoxBehaviour, testing::ValuesIn(listBoxCases(offered)), listCaseName);

}  // namespace testing_support
