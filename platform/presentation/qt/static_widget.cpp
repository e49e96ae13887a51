#include "presentation/qt/static_widget.h"

#include <QPainter>
#include <QStyle>

#include "controls/control_kind.h"
#include "controls/static.h"
#include "presentation/qt/fonts.h"
#include "presentation/qt/icon_image.h"
#include "presentation/qt/text.h"
#include "user/window_system.h"

namespace platform::qt {

namespace {

// How each text style lays its text out; 0 for styles that show no text.
int textFlags(DWORD style) {
    // The mask removes modifier bits such as SS_NOPREFIX. The types are values and not separate
    // flags, so they are compared whole.
    switch (style & SS_TYPEMASK) {
    case SS_LEFT: return Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    case SS_CENTER: return Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    case SS_RIGHT: return Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap;
    case SS_SIMPLE:
    // Without TextWordWrap a long line runs on and is cut off at the widget's edge.
    case SS_LEFTNOWORDWRAP: return Qt::AlignLeft | Qt::AlignTop;
    default: return 0;
    }
}

}  // namespace

StaticWidget::StaticWidget(HWND hwnd, QWidget *parent) : QWidget(parent), WindowView(hwnd) {
    // Clicks fall through to what lies beneath, as on the platform.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    if (const Window *w = platformWindow(hwnd)) setFont(qtFont(w->font));
}

QString StaticWidget::shownText() const {
    const Window *w = platformWindow(hwnd());
    return w != nullptr ? shownQtText(w->text, ShownOptions{false, true}) : QString();
}

bool StaticWidget::marksMnemonic() const {
    const Window *w = platformWindow(hwnd());
    return w != nullptr && !(w->style & SS_NOPREFIX);
}

void StaticWidget::paintEvent(QPaintEvent *) {
    const Window *w = platformWindow(hwnd());
    if (w == nullptr) return;
    QPainter painter(this);
    if (controlKind(hwnd()) == ControlKind::StaticIcon) {
        const resources::IconImage *icon = WindowSystem::current().icons().get(staticIcon(hwnd()));
        if (icon != nullptr) painter.drawImage(QPoint(0, 0), qtImage(*icon));
        return;
    }
    int flags = textFlags(w->style);
    if (flags == 0) return;
    if (marksMnemonic()) flags |= Qt::TextShowMnemonic;
    QStyleOption option;
    initPlatformStyle(option, this, hwnd());
    // The text of the area it sits on: Text on a client area of Base.
    style()->drawItemText(&painter, rect(), flags, option.palette, w->isEnabled(), shownText(), foregroundRole());
}

}  // namespace platform::qt
