#include "presentation/qt/button_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>

#include "controls/button.h"
#include "controls/control_kind.h"
#include "presentation/qt/fonts.h"
#include "presentation/qt/text.h"
#include "user/input.h"
#include "user/reachable.h"

namespace platform::qt {

namespace {

QStyle::State checkState(WORD check) {
    switch (check) {
    case BST_UNCHECKED: return QStyle::State_Off;
    case BST_CHECKED: return QStyle::State_On;
    default: return QStyle::State_NoChange;
    }
}

}  // namespace

ButtonWidget::ButtonWidget(HWND hwnd, QWidget *parent) : QWidget(parent), WindowView(hwnd) {
    setFocusPolicy(Qt::NoFocus);
    if (controlKind(hwnd) == ControlKind::GroupBox) setAttribute(Qt::WA_TransparentForMouseEvents);
    if (const Window *w = platformWindow(hwnd)) setFont(qtFont(w->font));
}

QString ButtonWidget::shownText() const {
    const Window *w = platformWindow(hwnd());
    return w != nullptr ? shownQtText(w->text) : QString();
}

void ButtonWidget::paintEvent(QPaintEvent *) {
    const std::optional<ButtonView> button = ButtonView::of(hwnd());
    if (!button) return;
    QPainter painter(this);
    const ControlKind kind = button->kind();

    if (kind == ControlKind::GroupBox) {
        QStyleOptionGroupBox option;
        initPlatformStyle(option, this, hwnd());
        option.text = shownText();
        option.textAlignment = Qt::AlignLeft;
        option.textColor = option.palette.color(QPalette::WindowText);
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame;
        if (!option.text.isEmpty()) option.subControls |= QStyle::SC_GroupBoxLabel;
        option.state.setFlag(QStyle::State_HasFocus, false);
        style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, this);
        return;
    }

    QStyleOptionButton option;
    initPlatformStyle(option, this, hwnd());
    option.text = shownText();
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
        if (button->isDefault()) option.features |= QStyleOptionButton::DefaultButton;
        option.state |= button->pushed() ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
        break;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
        option.state |= checkState(button->check());
        if (button->pushed()) option.state |= QStyle::State_Sunken;
        style()->drawControl(kind == ControlKind::CheckBox ? QStyle::CE_CheckBox : QStyle::CE_RadioButton, &option,
                             &painter, this);
        break;
    default: break;
    }
}

void ButtonWidget::mouseReleaseEvent(QMouseEvent *event) {
    // The platform's button takes the press and the release together and
    // looks at where the release was.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !userCanReach(hwnd()))
        return;
    const QPoint at = event->position().toPoint();
    input::postClickAt(hwnd(), at.x(), at.y());
}

}  // namespace platform::qt
