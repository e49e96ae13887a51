#include "presentation/qt/button_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionGroupBox>

#include <algorithm>

#include "controls/control_kind.h"
#include "presentation/qt/fonts.h"
#include "presentation/qt/painting.h"
#include "presentation/qt/text.h"
#include "user/input.h"
#include "user/reachable.h"

namespace platform::qt {

namespace {

// How far a box's edge goes from the area toward the area's text: far
// enough to stand out from the area as a control's edge must (3:1 and
// more in a palette whose text reads), short of the text's own weight.
constexpr qreal boxEdgeWeight = 0.5;
// A circle's rim, smoothed, spreads over two pixels where it slants, each
// fainter than the pen: it goes further.
constexpr qreal circleEdgeWeight = 0.65;
// A group box's frame only groups; it stays lighter than a control's edge.
constexpr qreal groupFrameWeight = 0.25;
// The frame starts this far below the title's line, as in Fusion.
constexpr int groupTitleGap = 3;
// A pushed box darkens (or lightens) its face toward its mark.
constexpr qreal pushedFaceWeight = 0.15;

// Any value other than unchecked or checked takes the third state, drawn as neither on nor off.
QStyle::State checkState(WORD check) {
    switch (check) {
    case BST_UNCHECKED: return QStyle::State_Off;
    case BST_CHECKED: return QStyle::State_On;
    default: return QStyle::State_NoChange;
    }
}

bool isRadio(const ButtonView &button) { return button.kind() == ControlKind::RadioButton; }

// A check box's box or a radio button's circle.  Its face is a field's,
// Base, and its mark the field's text, so the mark reads on the face in
// any palette; the edge is given, drawn from the area the box sits on.
void drawIndicator(QPainter &painter, const QRect &box, bool round, const QStyleOptionButton &option,
                   const QColor &edge) {
    const QColor mark = option.palette.color(QPalette::Text);
    QColor face = option.palette.color(QPalette::Base);
    if (option.state & QStyle::State_Sunken) face = blend(face, mark, pushedFaceWeight);

    painter.save();
    if (round) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QRectF circle = QRectF(box).adjusted(0.75, 0.75, -0.75, -0.75);
        painter.setPen(QPen(edge, 1.5));
        painter.setBrush(face);
        painter.drawEllipse(circle);
        if (option.state & (QStyle::State_On | QStyle::State_NoChange)) {
            const qreal radius = circle.width() * 0.22;
            painter.setPen(Qt::NoPen);
            painter.setBrush(mark);
            painter.drawEllipse(circle.center(), radius, radius);
        }
        painter.restore();
        return;
    }

    painter.setPen(QPen(edge, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.fillRect(box.adjusted(1, 1, -1, -1), face);
    const QRectF inner = QRectF(box).adjusted(3.5, 3.5, -3.5, -3.5);
    if (option.state & QStyle::State_On) {
        painter.setRenderHint(QPainter::Antialiasing, true);
        QPen pen(mark, std::max<qreal>(1.5, box.height() * 0.15));
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        QPainterPath tick;
        tick.moveTo(inner.left(), inner.top() + inner.height() * 0.55);
        tick.lineTo(inner.left() + inner.width() * 0.38, inner.bottom());
        tick.lineTo(inner.right(), inner.top());
        painter.drawPath(tick);
    } else if (option.state & QStyle::State_NoChange) {
        // Neither on nor off: a bar across the box.
        const qreal bar = std::max(2, box.height() / 6);
        painter.fillRect(QRectF(inner.left(), QRectF(box).center().y() - bar / 2, inner.width(), bar), mark);
    }
    painter.restore();
}

}  // namespace

// Qt's focus is refused, so a click does not move it here. A group box lets the mouse through, so
// that clicks reach the widgets beneath it.
ButtonWidget::ButtonWidget(HWND hwnd, QWidget *parent) : QWidget(parent), WindowView(hwnd) {
    setFocusPolicy(Qt::NoFocus);
    if (controlKind(hwnd) == ControlKind::GroupBox) setAttribute(Qt::WA_TransparentForMouseEvents);
    if (const Window *w = platformWindow(hwnd)) setFont(qtFont(w->font));
}

QString ButtonWidget::shownText() const {
    const Window *w = platformWindow(hwnd());
    return w != nullptr ? shownQtText(w->text) : QString();
}

QStyleOptionButton ButtonWidget::buttonOption(const ButtonView &button) const {
    QStyleOptionButton option;
    initPlatformStyle(option, this, hwnd());
    option.text = shownText();
    switch (button.kind()) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
        if (button.isDefault()) option.features |= QStyleOptionButton::DefaultButton;
        option.state |= button.pushed() ? QStyle::State_Sunken : QStyle::State_Raised;
        break;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
        option.state |= checkState(button.check());
        if (button.pushed()) option.state |= QStyle::State_Sunken;
        break;
    default: break;
    }
    return option;
}

QRect ButtonWidget::indicatorRect() const {
    const std::optional<ButtonView> button = ButtonView::of(hwnd());
    if (!button || (button->kind() != ControlKind::CheckBox && !isRadio(*button))) return {};
    const QStyleOptionButton option = buttonOption(*button);
    return style()->subElementRect(isRadio(*button) ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator,
                                   &option, this);
}

QRect ButtonWidget::labelRect() const {
    const std::optional<ButtonView> button = ButtonView::of(hwnd());
    if (!button) return {};
    switch (button->kind()) {
    case ControlKind::GroupBox: {
        QStyleOptionGroupBox option;
        initPlatformStyle(option, this, hwnd());
        option.text = shownText();
        option.textAlignment = Qt::AlignLeft;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        return style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    }
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
        const QStyleOptionButton option = buttonOption(*button);
        return style()->subElementRect(
            isRadio(*button) ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, this);
    }
    default: {
        const QStyleOptionButton option = buttonOption(*button);
        return style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    }
    }
}

void ButtonWidget::paintEvent(QPaintEvent *) {
    const std::optional<ButtonView> button = ButtonView::of(hwnd());
    if (!button) return;
    QPainter painter(this);
    switch (button->kind()) {
    case ControlKind::GroupBox: paintGroupBox(painter); break;
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: paintPushButton(painter, *button); break;
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: paintCheck(painter, *button); break;
    default: break;
    }
}

// The style's face and label, in Button and ButtonText; the focus frame
// is the platform's, in ButtonText.
void ButtonWidget::paintPushButton(QPainter &painter, const ButtonView &button) const {
    const QStyleOptionButton option = buttonOption(button);
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    QStyleOptionButton label = option;
    label.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    style()->drawControl(QStyle::CE_PushButtonLabel, &label, &painter, this);
    if (option.state & QStyle::State_HasFocus)
        drawFocusFrame(painter, style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this),
                       option.palette.color(QPalette::ButtonText));
}

// The box and its label sit on the area; the label is the area's text.
void ButtonWidget::paintCheck(QPainter &painter, const ButtonView &button) const {
    const QStyleOptionButton option = buttonOption(button);
    const bool radio = isRadio(button);
    const QColor text = areaTextColour(option, this);
    drawIndicator(painter, indicatorRect(), radio, option,
                  blend(areaColour(this), text, radio ? circleEdgeWeight : boxEdgeWeight));
    style()->drawItemText(&painter, labelRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                          option.palette, option.state & QStyle::State_Enabled, option.text, foregroundRole());
    if (option.state & QStyle::State_HasFocus)
        drawFocusFrame(painter,
                       style()->subElementRect(radio ? QStyle::SE_RadioButtonFocusRect : QStyle::SE_CheckBoxFocusRect,
                                               &option, this),
                       text);
}

// The title above a frame, both in the area's text colour, the frame toned
// toward the area.
void ButtonWidget::paintGroupBox(QPainter &painter) const {
    QStyleOption option;
    initPlatformStyle(option, this, hwnd());
    const QString text = shownText();
    const QRect title = labelRect();
    const int line = std::max(style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, &option, this),
                              fontMetrics().height());
    const int top = text.isEmpty() ? 0 : line + groupTitleGap;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(blend(areaColour(this), areaTextColour(option, this), groupFrameWeight), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect().adjusted(0, top, 0, 0)).adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
    painter.restore();
    if (!text.isEmpty())
        style()->drawItemText(&painter, title, Qt::AlignLeft | Qt::TextShowMnemonic, option.palette,
                              option.state & QStyle::State_Enabled, text, foregroundRole());
}

void ButtonWidget::mouseReleaseEvent(QMouseEvent *event) {
    // The platform's button takes the press and the release together and
    // looks at where the release was.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()) || !userCanReach(hwnd()))
        return;
    const QPoint at = event->position().toPoint();
    // The position is relative to this widget's top left corner.
    input::postClickAt(hwnd(), at.x(), at.y());
}

}  // namespace platform::qt
