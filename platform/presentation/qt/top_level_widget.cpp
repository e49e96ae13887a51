/*
 * Puts one top-level window of the window system on screen as a Qt widget and posts the user's
 * close and activation back to it. The constructor sets flags and modality, builds the client
 * widget, then runs rebuildMenu(), refresh() and place(), which look the window up again on each
 * call and so cope with one that is gone. place() works from the client area outwards: the
 * client's size is fixed, and the layout derives the widget's size from it and the menu bar.
 */
#include "presentation/qt/top_level_widget.h"

#include <QCloseEvent>
#include <QIcon>
#include <QMenuBar>
#include <QPixmap>
#include <QVBoxLayout>

#include "presentation/qt/icon_image.h"
#include "presentation/qt/menu_bar.h"
#include "presentation/qt/text.h"
#include "user/input.h"
#include "user/reachable.h"
#include "user/window_system.h"

namespace platform::qt {

namespace {

// By the Win32 convention a window class may give a system colour's index plus one in place of a
// brush handle.
constexpr HBRUSH windowColourBrush = COLOR_WINDOW + 1;

Qt::WindowFlags flagsFor(const Window &w, bool owned) {
    Qt::WindowFlags flags = (owned ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint;
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared: a window
    // with only a border gets no title bar.
    if ((w.style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
    if (w.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // For a top-level window these bits are its minimize and maximize boxes.
    if (w.style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (w.style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

// Returns a null icon at each step that fails, which refresh() takes as none yet and tries again
// on its next call.
QIcon classIcon(const Window &w) {
    if (w.windowClass == nullptr || w.windowClass->icon == 0) return {};
    const resources::IconImage *icon = WindowSystem::current().icons().get(w.windowClass->icon);
    if (icon == nullptr) return {};
    const QImage image = qtImage(*icon);
    return image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
}

}  // namespace

TopLevelWidget::TopLevelWidget(HWND hwnd, TopLevelWidget *owner)
    : QWidget(owner, Qt::Window), WindowView(hwnd), owner_(owner) {
    const Window *w = platformWindow(hwnd);
    // Qt would otherwise count this widget among the windows whose closing ends the application.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    if (w != nullptr) {
        setWindowFlags(flagsFor(*w, owner != nullptr));
        // A dialog box holds the whole application until it ends.
        if (w->dialog != nullptr && w->dialog->modal) setWindowModality(Qt::ApplicationModal);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Holds the widget at its layout's size hint, so setting the client's fixed size is enough to
    // resize the whole window, and the user cannot drag it to another size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    client_ = new QWidget(this);
    client_->setFocusPolicy(Qt::NoFocus);
    client_->setAutoFillBackground(true);
    const bool windowColour = w != nullptr && w->windowClass != nullptr && w->windowClass->background == windowColourBrush;
    client_->setBackgroundRole(windowColour ? QPalette::Base : QPalette::Window);
    layout->addWidget(client_);
    // The menu comes before place(), which needs the bar's height to find where the client area
    // starts.
    rebuildMenu();
    refresh();
    place();
}

void TopLevelWidget::refresh() {
    const Window *w = platformWindow(hwnd());
    if (w == nullptr) return;
    setWindowTitle(windowTitleText(w->text));
    if (windowIcon().isNull()) setWindowIcon(classIcon(*w));
    client_->update();
}

// The bar is made at the first menu and only hidden when the menu goes, so a later menu fills the
// same one.
void TopLevelWidget::rebuildMenu() {
    const Window *w = platformWindow(hwnd());
    const Menu *menu = w != nullptr ? WindowSystem::current().menus().get(w->menu) : nullptr;
    if (menu == nullptr) {
        if (menuBar_ != nullptr) menuBar_->hide();
        return;
    }
    if (menuBar_ == nullptr) {
        menuBar_ = new QMenuBar(this);
        // Keeps the bar inside the window on desktops that would move it to a global one.
        menuBar_->setNativeMenuBar(false);
        static_cast<QVBoxLayout *>(layout())->setMenuBar(menuBar_);
    }
    fillMenuBar(*menuBar_, menu->menu, hwnd());
    menuBar_->show();
}

void TopLevelWidget::place() {
    const Window *w = platformWindow(hwnd());
    if (w == nullptr) return;
    client_->setFixedSize(w->rect.width, w->rect.height);
    // Lays out now instead of at the next event, because client_->pos() and size() are read below.
    layout()->activate();
    if (w->defaultPosition) return;  // the window manager places it
    // The rectangle is the client area's, in screen pixels.  An owned window
    // is placed against its owner where the owner really is.
    QPoint client(w->rect.x, w->rect.y);
    const Window *owner = owner_ != nullptr ? platformWindow(owner_->hwnd()) : nullptr;
    // Only the offset between the two rectangles counts. With the owner recorded at (100, 100) but
    // its client area really at (300, 250), a window recorded at (120, 130) goes to (320, 280).
    if (owner != nullptr)
        client = owner_->clientArea()->mapToGlobal(QPoint(0, 0)) +
                 QPoint(w->rect.x - owner->rect.x, w->rect.y - owner->rect.y);
    // The client area's place inside the widget is taken off: under a menu bar 20 pixels high, the
    // widget starts 20 pixels above the client point.
    setGeometry(QRect(client - client_->pos(), size()));
}

void TopLevelWidget::closeEvent(QCloseEvent *event) {
    // What the system menu's Close does: the program decides.
    event->ignore();
    if (userCanReach(hwnd())) input::postClose(hwnd());
}

void TopLevelWidget::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Qt sends this event on losing activation too; isActiveWindow() lets only the gain through.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && userCanReach(hwnd()))
        input::postActivate(hwnd());
}

}  // namespace platform::qt
