#include "presentation/qt/top_level_widget.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

#include "presentation/qt/accessibility.h"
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

// Around the notice's icon and text, and between them.
constexpr int noticeMargin = 4;
constexpr int noticeGap = 6;

// Only a window with a sizing border may be maximized: one without keeps
// the size it was made at (its layout makes its least and greatest sizes
// that one), so it has no maximize box, whatever else its style says.
bool maximizable(const Window &w) { return (w.style & WS_MAXIMIZEBOX) && (w.style & WS_THICKFRAME); }

Qt::WindowFlags flagsFor(const Window &w, bool owned) {
    Qt::WindowFlags flags = (owned ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint;
    if ((w.style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
    if (w.style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // For a top-level window these bits are its minimize and maximize boxes.
    if (w.style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (maximizable(w)) flags |= Qt::WindowMaximizeButtonHint;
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

NoticeStrip::NoticeStrip(QWidget *parent) : QFrame(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setForegroundRole(QPalette::ToolTipText);
    // The width is the window's; the text is cut to it, never the other way.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    iconSize_ = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    line_ = new QLabel(this);
    line_->setTextFormat(Qt::PlainText);
    line_->setForegroundRole(QPalette::ToolTipText);
    line_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line_->setMinimumHeight(iconSize_);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(noticeMargin + iconSize_ + noticeGap, noticeMargin, noticeMargin, noticeMargin);
    layout->addWidget(line_);
    hide();
}

void NoticeStrip::setText(const QString &text) {
    text_ = text;
    setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text));
    line_->setAccessibleName(text);
    cut();
    setVisible(!text.isEmpty());
}

QString NoticeStrip::shownLine() const { return line_->text(); }

void NoticeStrip::cut() {
    const QMargins margins = layout()->contentsMargins();
    const int room = std::max(0, width() - margins.left() - margins.right());
    line_->setText(line_->fontMetrics().elidedText(text_, Qt::ElideRight, room));
}

void NoticeStrip::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    const QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this);
    QPainter painter(this);
    const QRect at(noticeMargin, (height() - iconSize_) / 2, iconSize_, iconSize_);
    icon.paint(&painter, at);
}

void NoticeStrip::resizeEvent(QResizeEvent *event) {
    QFrame::resizeEvent(event);
    cut();
}

void NoticeStrip::changeEvent(QEvent *event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) cut();
}

TopLevelWidget::TopLevelWidget(HWND hwnd, TopLevelWidget *owner)
    : QWidget(owner, Qt::Window), WindowView(hwnd), owner_(owner) {
    const Window *w = platformWindow(hwnd);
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
    layout->setSizeConstraint(QLayout::SetFixedSize);
    client_ = new QWidget(this);
    client_->setFocusPolicy(Qt::NoFocus);
    client_->setAutoFillBackground(true);
    const bool windowColour = w != nullptr && w->windowClass != nullptr && w->windowClass->background == windowColourBrush;
    client_->setBackgroundRole(windowColour ? QPalette::Base : QPalette::Window);
    layout->addWidget(client_);
    if (owner == nullptr) {
        notice_ = new NoticeStrip(this);
        layout->addWidget(notice_);
        showNotice(WindowSystem::current().notice());
    }
    rebuildMenu();
    refresh();
    place();
}

void TopLevelWidget::showNotice(std::string_view text) {
    if (notice_ == nullptr) return;
    const QString shown = shownQtText(text);
    if (shown == notice_->text()) return;
    const bool replaces = !notice_->text().isEmpty() && !shown.isEmpty();
    notice_->setText(shown);
    layout()->activate();
    // Showing the strip is told by Qt; a new text in a strip already shown is ours to tell.
    if (replaces) announceNoticeChanged(notice_);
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
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && userCanReach(hwnd()))
        input::postActivate(hwnd());
    // Maximized all the same (Qt's own Wayland decoration draws a maximize
    // button on every window, and a compositor's shortcut may ask), a
    // window that keeps its size would gain nothing but the state (a
    // restore button; on some compositors, a move to the corner): it is
    // put back.
    const Window *w = platformWindow(hwnd());
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized) && w != nullptr &&
        !maximizable(*w))
        setWindowState(windowState() & ~Qt::WindowMaximized);
}

}  // namespace platform::qt
