// The list box's behaviour table against the control alone: the user's
// input posted as the platform's messages, as a presentation posts it.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/listbox.h"
#include "host_window.h"
#include "list_behaviour.h"
#include "user/input.h"
#include "user/window_system.h"

namespace testing_support {

namespace {

// Plays the shared list box cases by messages alone. perform() only posts, settle() dispatches
// until nothing is posted or left to paint, and takeNotifications() hands over what the host
// recorded, so an input has to be settled before its effect is looked at. make() comes first: the
// other methods work on the list it leaves in list_.
constexpr int listId = 103;
// The lines a notch of the wheel scrolls, as both presentations take it.
constexpr int wheelLines = 3;

class HeadlessDriver final : public ListBoxDriver {
public:
    HWND make(int count) override {
        list_ = host_.addListBox(listId, LBS_NOTIFY | LBS_HASSTRINGS | WS_HSCROLL, 160);
        for (int i = 0; i < count; ++i) {
            const std::string text = "item" + std::to_string(100 + i);
            SendMessage(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        // postKey() names no window, so the list takes the focus before a key is posted.
        SetFocus(list_);
        return list_;
    }

    void perform(const ListInput &input) override {
        const std::optional<platform::ListBoxView> view = platform::ListBoxView::of(list_);
        switch (input.kind) {
        case ListInput::Kind::Key: platform::input::postKey(input.key); break;
        case ListInput::Kind::Click:
        case ListInput::Kind::DoubleClick: {
            // The row counts from the top one shown: with item 5 on top, row 2 is item 7, clicked
            // at its middle.
            const platform::PixelRect row = view->itemRect(view->topIndex() + input.row);
            const int x = row.x + row.width / 2, y = row.y + row.height / 2;
            if (input.kind == ListInput::Kind::Click)
                platform::input::postClickAt(list_, x, y);
            else
                platform::input::postDoubleClickAt(list_, x, y);
            break;
        }
        case ListInput::Kind::Wheel:
            for (int i = 0; i < wheelLines * std::abs(input.notches); ++i)
                PostMessage(list_, WM_VSCROLL, input.notches > 0 ? SB_LINEDOWN : SB_LINEUP, 0);
            break;
        case ListInput::Kind::Bar: {
            const bool thumb = input.code == SB_THUMBTRACK || input.code == SB_THUMBPOSITION;
            // Thumb codes carry a position, and the farthest is sent: 30 items with 10 rows shown
            // give 20. The other codes carry 0.
            const int end = input.bar == WM_VSCROLL ? view->count() - view->visibleRows() : view->maxHorizontalOffset();
            PostMessage(list_, input.bar, input.code, MAKELPARAM(thumb ? end : 0, 0));
            break;
        }
        }
    }

    void settle() override {
        platform::WindowSystem &system = platform::WindowSystem::current();
        // Handling a message can post or invalidate more, so both are asked again each turn.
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
        // Codes of other controls go too, so the next call starts from an empty record.
        host_.clearNotifications();
        return codes;
    }

private:
    HostWindow host_;
    HWND list_ = 0;
};

}  // namespace

std::unique_ptr<ListBoxDriver> makeListBoxDriver() { return std::make_unique<HeadlessDriver>(); }

INSTANTIATE_TEST_SUITE_P(Control, ListBoxBehaviour, testing::ValuesIn(listBoxCases()), listCaseName);

}  // namespace testing_support
