// The list box's behaviour table through the Qt presentation: keys and
// clicks as Qt key and mouse events to the widget, the wheel as wheel
// events, the scroll bars clicked, dragged and scrolled by their own means.
#include <windows.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "controls/builtin_classes.h"
#include "controls/listbox.h"
#include "list_behaviour.h"
#include "presentation/qt/list_box_widget.h"
#include "presentation/qt/qt_presentation.h"
#include "user/window_system.h"

namespace testing_support {

namespace {

using platform::qt::ListBoxWidget;

// Supplies the Qt driver with which the shared list box suite runs its table of cases. make()
// builds a list in a host window, perform() turns one abstract input into Qt events on the list's
// widget or scroll bars, and settle() runs messages, refreshes and Qt events until their effects
// have arrived. Notifications travel the other way: the list sends WM_COMMAND to HostProc, which
// stores the code in the active driver until takeNotifications() collects it. make() has to come
// before perform(), which looks up the widget by the list's handle.
constexpr int listId = 103;

class QtDriver;
// A window procedure gets no pointer to the driver, so HostProc finds it here. This allows one
// live driver at a time.
QtDriver *activeDriver = nullptr;

Qt::Key qtKey(WORD virtualKey) {
    switch (virtualKey) {
    case VK_UP: return Qt::Key_Up;
    case VK_DOWN: return Qt::Key_Down;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    case VK_LEFT: return Qt::Key_Left;
    case VK_RIGHT: return Qt::Key_Right;
    // An unmapped key fails the test visibly instead of passing for some other key; a case that
    // uses a new key needs a line in this switch.
    default: ADD_FAILURE() << "no Qt key for " << virtualKey; return Qt::Key_unknown;
    }
}

// Where on `bar` its part `control` lies, as its style draws it.
QPoint centreOf(QScrollBar *bar, QStyle::SubControl control) {
    // Filled by hand because QScrollBar keeps its own initStyleOption() protected. The range, page
    // step and slider position must match the bar, since the style derives the thumb's place and
    // length from them, and the clicks aim at the result.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    if (bar->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, control, bar).center();
}

class QtDriver final : public ListBoxDriver {
public:
    QtDriver() {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        auto presentation = std::make_unique<platform::qt::QtPresentation>(
            argc_, argv_, platform::qt::ApplicationNames{"Tarvelin", "tarvelin"});
        // Taken before the move below gives the object to the WindowSystem; from then on this is a
        // plain observer, valid as long as system_ is.
        presentation_ = presentation.get();
        system_ = std::make_unique<platform::WindowSystem>(std::move(presentation), platform::builtInClasses());
        activeDriver = this;
        WNDCLASS wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = "ListBehaviourHost";
        RegisterClass(&wc);
        host_ = CreateWindow("ListBehaviourHost", "host", WS_OVERLAPPED | WS_CAPTION, 0, 0, 320, 240, 0, 0, 0, nullptr);
    }
    ~QtDriver() override {
        // The system goes first, while activeDriver and notifications_ still exist, so a
        // WM_COMMAND sent during teardown finds both. Left to member order, notifications_ would
        // be destroyed before system_.
        system_.reset();
        activeDriver = nullptr;
    }

    HWND make(int count) override {
        // For a child window the menu argument carries the control's id, which HostProc compares
        // later.
        list_ = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP |
                                                LBS_NOTIFY | LBS_HASSTRINGS,
                             8, 8, 232, 180, host_, static_cast<HMENU>(listId), 0, nullptr);
        for (int i = 0; i < count; ++i) {
            const std::string text = "item" + std::to_string(100 + i);
            SendMessage(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        }
        ShowWindow(host_, SW_SHOWNORMAL);
        SetFocus(list_);
        return list_;
    }

    void perform(const ListInput &input) override {
        auto *widget = dynamic_cast<ListBoxWidget *>(presentation_->widgetOf(list_));
        // ASSERT returns only from perform(); the caller goes on with the failure recorded.
        ASSERT_NE(widget, nullptr);
        QWidget *viewport = widget->viewport();
        switch (input.kind) {
        case ListInput::Kind::Key: QTest::keyClick(widget, qtKey(input.key)); break;
        case ListInput::Kind::Click:
        case ListInput::Kind::DoubleClick: {
            // input.row counts from the first visible row, not from the start of the list: with
            // top index 5, row 2 means item 7. The rectangle is used in viewport coordinates, so
            // the click goes to the viewport.
            const QPoint at = widget->rowRect(platform::ListBoxView::of(list_)->topIndex() + input.row).center();
            if (input.kind == ListInput::Kind::Click)
                QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
            else
                QTest::mouseDClick(viewport, Qt::LeftButton, {}, at);
            break;
        }
        case ListInput::Kind::Wheel: {
            const QPointF at(10, 10);
            // Positive notches scroll down while Qt's positive delta scrolls up, hence the sign: 2
            // notches become -240.
            QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * input.notches), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
            break;
        }
        case ListInput::Kind::Bar:
            useBar(input.bar == WM_VSCROLL ? widget->verticalScrollBar() : widget->horizontalScrollBar(), input.code);
            break;
        }
    }

    void settle() override {
        platform::WindowSystem &system = platform::WindowSystem::current();
        // Refreshing the widgets and running Qt's events can cause new messages, so one pass may
        // not be enough; the count is fixed, so the loop also ends when something keeps posting.
        for (int round = 0; round < 3; ++round) {
            // GetMessage waits when there is nothing to fetch, so it is called only while a
            // message is posted or a window needs painting.
            while (system.hasPosted() || system.windowNeedingPaint() != 0) {
                MSG message;
                if (!GetMessage(&message, 0, 0, 0)) break;
                TranslateMessage(&message);
                DispatchMessage(&message);
            }
            presentation_->refreshChanged();  // as the loop does before it waits
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // The exchange leaves the list empty, so each call returns only what arrived since the one
    // before.
    std::vector<WORD> takeNotifications() override { return std::exchange(notifications_, {}); }

private:
    static LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        // The id is the whole of wParam here, and the notification code is the high word of
        // lParam.
        if (message == WM_COMMAND && activeDriver != nullptr && static_cast<int>(wParam) == listId)
            activeDriver->notifications_.push_back(HIWORD(lParam));
        return DefWindowProc(hwnd, message, wParam, lParam);
    }

    // A click on the bar's arrows or track; its context menu's ends; its thumb dragged past its end.
    static void useBar(QScrollBar *bar, WORD code) {
        ASSERT_TRUE(bar->isVisible()) << "the scroll bar shows";
        const bool vertical = bar->orientation() == Qt::Vertical;
        switch (code) {
        case SB_LINEUP: QTest::mouseClick(bar, Qt::LeftButton, {}, centreOf(bar, QStyle::SC_ScrollBarSubLine)); break;
        case SB_LINEDOWN: QTest::mouseClick(bar, Qt::LeftButton, {}, centreOf(bar, QStyle::SC_ScrollBarAddLine)); break;
        case SB_PAGEUP: QTest::mouseClick(bar, Qt::LeftButton, {}, centreOf(bar, QStyle::SC_ScrollBarSubPage)); break;
        case SB_PAGEDOWN: QTest::mouseClick(bar, Qt::LeftButton, {}, centreOf(bar, QStyle::SC_ScrollBarAddPage)); break;
        case SB_TOP: bar->triggerAction(QAbstractSlider::SliderToMinimum); break;
        case SB_BOTTOM: bar->triggerAction(QAbstractSlider::SliderToMaximum); break;
        // One drag serves both codes, since a real drag tracks the thumb and then sets it down.
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            const QPoint from = centreOf(bar, QStyle::SC_ScrollBarSlider);
            // The target lies 50 pixels past the bar's end, so the thumb is pushed to the maximum
            // whatever its length; the other coordinate stays on the thumb's centre line.
            const QPoint to = vertical ? QPoint(from.x(), bar->height() + 50) : QPoint(bar->width() + 50, from.y());
            QTest::mousePress(bar, Qt::LeftButton, {}, from);
            // In a drag no button changes during the move, but the left one is held, which is why
            // the two button arguments differ.
            QMouseEvent move(QEvent::MouseMove, to, bar->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(bar, &move);
            QTest::mouseRelease(bar, Qt::LeftButton, {}, to);
            break;
        }
        default: ADD_FAILURE() << "no way to give the bar " << code; break;
        }
    }

    // Qt needs argc and argv for as long as its application object lives, so they are members,
    // declared ahead of system_ and therefore destroyed after it.
    int argc_ = 1;
    char name_[24] = "listbox_behaviour";
    char *argv_[2] = {name_, nullptr};
    platform::qt::QtPresentation *presentation_ = nullptr;
    std::unique_ptr<platform::WindowSystem> system_;
    HWND host_ = 0;
    HWND list_ = 0;
    std::vector<WORD> notifications_;
};

}  // namespace

std::unique_ptr<ListBoxDriver> makeListBoxDriver() { return std::make_unique<QtDriver>(); }

// The cases come from the shared table, so a new behaviour is added there and not here; the prefix
// sets these runs apart as Qt's.
INSTANTIATE_TEST_SUITE_P(Qt, ListBoxBehaviour, testing::ValuesIn(listBoxCases()), listCaseName);

}  // namespace testing_support
