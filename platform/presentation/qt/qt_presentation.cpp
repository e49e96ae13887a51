/*
 * Keeps one Qt widget per window and runs Qt's event loop as the program's wait for input.
 * windowChanged is the way in: creation, destruction, visibility, moves and menus act at once,
 * while text, state, content and focus changes put the window in changed_. waitForInput then
 * refreshes the gathered windows before it blocks. views_ maps handles to widgets that Qt may
 * delete by itself along with their parent, so lookups go through viewOf, which checks that the
 * widget still lives.
 */
#include "presentation/qt/qt_presentation.h"

#include <QApplication>
#include <QEvent>
#include <QStyleFactory>

#include <cstdio>

#include "controls/control_kind.h"
#include "presentation/qt/button_widget.h"
#include "presentation/qt/first_paint_watch.h"
#include "presentation/qt/key_router.h"
#include "presentation/qt/list_box_widget.h"
#include "presentation/qt/static_widget.h"
#include "presentation/qt/top_level_widget.h"
#include "user/window_system.h"

namespace platform::qt {

namespace {

// Notes Qt's request to quit (a session ending, say): no input comes after it.
class QuitWatcher final : public QObject {
public:
    explicit QuitWatcher(bool &quitting) : quitting_(quitting) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The filter sits on the application and so sees the events of its other objects too; only
        // a Quit sent to the application itself counts.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) quitting_ = true;
        // The event is noted, not consumed, so Qt still handles it.
        return false;
    }

private:
    bool &quitting_;
};

// A child of a class without a widget of its own: it only holds the place.
class PlainChildWidget final : public QWidget, public WindowView {
public:
    PlainChildWidget(HWND hwnd, QWidget *parent) : QWidget(parent), WindowView(hwnd) {
        setFocusPolicy(Qt::NoFocus);
    }
    QWidget *widget() override { return this; }
};

// The result is owned by `parent` through Qt's object tree; the caller must not hold it in an
// owning pointer.
WindowView *makeChildView(HWND hwnd, QWidget *parent) {
    switch (controlKind(hwnd)) {
    case ControlKind::ListBox: return new ListBoxWidget(hwnd, parent);
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::GroupBox: return new ButtonWidget(hwnd, parent);
    case ControlKind::StaticText:
    case ControlKind::StaticIcon: return new StaticWidget(hwnd, parent);
    case ControlKind::Other: break;
    }
    return new PlainChildWidget(hwnd, parent);
}

}  // namespace

QtPresentation::QtPresentation(int &argc, char **argv, const ApplicationNames &names) {
    // Fonts are sized in pixels; styles still scale their own metrics by
    // the logical dpi, which differs between displays unless fixed.
    if (qEnvironmentVariableIsEmpty("QT_FONT_DPI")) qputenv("QT_FONT_DPI", "96");
    // QApplication keeps a reference to argc, which is why the constructor takes it by reference.
    // An application that already runs is used as it is and not deleted here.
    if (QApplication::instance() == nullptr) ownApplication_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QString::fromStdString(names.applicationName));
    QApplication::setDesktopFileName(QString::fromStdString(names.desktopFileName));
    // Otherwise closing the last window could make Qt quit, which would set quitting_ and end the
    // wait for input while the program still runs.
    QApplication::setQuitOnLastWindowClosed(false);
    // One look wherever it runs.
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    // Still runs: the lists' contents are there for assistive technology and the clipboard.
    if (!fontsDrawText())
        std::fprintf(stderr, "%s: Qt finds no font to draw text with; every text shows as boxes (DejaVu Sans, "
                     "of fonts-dejavu-core, is wanted).\n", names.desktopFileName.c_str());

    accessibleFactory_ = std::make_unique<AccessibleFactory>();
    keyRouter_ = std::make_unique<KeyRouter>();
    qApp->installEventFilter(keyRouter_.get());
    // Qt asks the filter installed last first, so the quit watcher sees events ahead of the key
    // router.
    quitWatcher_ = std::make_unique<QuitWatcher>(quitting_);
    qApp->installEventFilter(quitWatcher_.get());
}

QtPresentation::~QtPresentation() {
    // Top-level widgets take their children along.
    std::vector<QPointer<QWidget>> topLevel;
    // Only windows are gathered, since children go with them. The QPointers turn null if deleting
    // one window takes another along, and the later delete then does nothing.
    for (auto &[hwnd, entry] : views_)
        if (entry.widget != nullptr && entry.widget->isWindow()) topLevel.push_back(entry.widget);
    // Emptied before the widgets go, so that a lookup made during their destruction finds no view.
    views_.clear();
    for (QPointer<QWidget> &widget : topLevel) delete widget.data();
    // qApp is null when an application owned elsewhere has ended before this object.
    if (qApp != nullptr) {
        qApp->removeEventFilter(keyRouter_.get());
        qApp->removeEventFilter(quitWatcher_.get());
    }
}

FontMetrics QtPresentation::metrics(const FontSpec &font) { return fonts_.metrics(font); }

int QtPresentation::textWidth(const FontSpec &font, std::string_view text) { return fonts_.textWidth(font, text); }

WindowView *QtPresentation::viewOf(HWND window) const {
    const auto found = views_.find(window);
    // Null both for an unknown window and for one whose widget Qt has already deleted; the view
    // pointer dangles in the second case and must not be used.
    return found != views_.end() && found->second.widget != nullptr ? found->second.view : nullptr;
}

QWidget *QtPresentation::widgetOf(HWND window) const {
    WindowView *view = viewOf(window);
    return view != nullptr ? view->widget() : nullptr;
}

void QtPresentation::create(HWND window) {
    const Window *w = platformWindow(window);
    // A window that already has a live widget keeps it; a repeated Created changes nothing.
    if (w == nullptr || viewOf(window) != nullptr) return;
    WindowView *view = nullptr;
    if (w->isChild()) {
        WindowView *parent = viewOf(w->parent);
        // A child can only be shown inside its parent's widget, so the parent must have been
        // created first; otherwise the child gets no view.
        if (parent == nullptr) return;
        view = makeChildView(window, parent->clientArea());
        view->place();
    } else {
        auto *owner = dynamic_cast<TopLevelWidget *>(viewOf(w->owner));
        view = new TopLevelWidget(window, owner);
    }
    views_[window] = Entry{view, view->widget()};
    // Qt shows children together with their parent unless they were hidden explicitly; this keeps
    // the widget hidden until Shown arrives.
    view->widget()->setVisible(false);
    makeAccessible(view->widget());
}

void QtPresentation::destroy(HWND window) {
    const auto found = views_.find(window);
    if (found == views_.end()) return;
    // Copied before the erase. If the parent's widget went first, Qt has deleted this one too, the
    // pointer is null and the delete is harmless.
    QPointer<QWidget> widget = found->second.widget;
    views_.erase(found);
    changed_.erase(window);
    delete widget.data();
}

void QtPresentation::showOrHide(HWND window) {
    const Window *w = platformWindow(window);
    WindowView *view = viewOf(window);
    if (w == nullptr || view == nullptr) return;
    // A top-level window is placed before it becomes visible, so it doesn't appear elsewhere
    // first. Children got their place in create and follow Moved.
    if (w->isVisible() && !w->isChild()) view->place();
    view->widget()->setVisible(w->isVisible());
    if (w->isVisible() && !w->isChild()) {
        view->widget()->raise();
        view->widget()->activateWindow();
    }
}

// Qt's focus goes where the platform's is, so that keys arrive in the
// right window and assistive tools see the focus move.
void QtPresentation::followFocus() {
    const HWND focus = GetFocus();
    WindowView *view = viewOf(focus);
    // With no view for the focus window, Qt's focus stays where it was.
    if (view == nullptr) return;
    view->widget()->setFocus(Qt::OtherFocusReason);
}

void QtPresentation::windowChanged(HWND window, WindowChange change) {
    switch (change) {
    case WindowChange::Created: create(window); return;
    case WindowChange::Destroyed: destroy(window); return;
    case WindowChange::Shown:
    case WindowChange::Hidden: showOrHide(window); return;
    case WindowChange::Focus:
        // Falls through to the refresh as well, because what a widget draws can depend on the
        // focus, such as its focus frame.
        followFocus();
        [[fallthrough]];
    case WindowChange::Text:
    case WindowChange::Enabled:
    case WindowChange::Content:
        // A fill of thousands of items is one refresh, not thousands.
        if (viewOf(window) != nullptr) changed_.insert(window);
        return;
    case WindowChange::Moved:
        if (WindowView *view = viewOf(window)) view->place();
        return;
    case WindowChange::Menu:
        if (auto *top = dynamic_cast<TopLevelWidget *>(viewOf(window))) top->rebuildMenu();
        return;
    case WindowChange::ModalBegin:
        if (QWidget *widget = widgetOf(window)) {
            widget->raise();
            widget->activateWindow();
        }
        return;
    case WindowChange::ModalEnd: return;
    }
}

void QtPresentation::showNotice(std::string_view text) {
    for (auto &[hwnd, entry] : views_)
        if (auto *top = dynamic_cast<TopLevelWidget *>(viewOf(hwnd))) top->showNotice(text);
}

void QtPresentation::refreshChanged() {
    for (HWND window : changed_)
        if (WindowView *view = viewOf(window)) {
            // The set holds handles, so ten changes to one window cost one refresh, and a window
            // whose widget has gone since is skipped.
            view->refresh();
            announceChanges(view->widget());
        }
    changed_.clear();
}

void QtPresentation::tellWhenShown(ShownObserver *observer) {
    // The old watch goes before a new one is made; a null observer just ends the watching.
    firstPaint_.reset();
    if (observer != nullptr) firstPaint_ = std::make_unique<FirstPaintWatch>(*observer);
}

bool QtPresentation::waitForInput() {
    // Checked before blocking, since no input would come after a quit to end the wait.
    if (quitting_) return false;
    refreshChanged();
    // Armed only after the refresh, so that the paint it reports shows the refreshed contents.
    if (firstPaint_) firstPaint_->arm();
    // Blocks until Qt has something: the widgets post what the user did.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // The quit may have arrived during processEvents, so the flag is read again.
    return !quitting_;
}

}  // namespace platform::qt
