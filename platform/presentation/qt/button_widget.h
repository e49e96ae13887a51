// A BUTTON control, drawn from the button's state: push buttons, check
// boxes, radio buttons and group boxes.  A click is posted to the
// platform, which decides what it does.
#pragma once

#include <QStyleOptionButton>
#include <QWidget>

#include <optional>

#include "controls/button.h"
#include "presentation/qt/window_view.h"

namespace platform::qt {

class ButtonWidget final : public QWidget, public WindowView {
public:
    ButtonWidget(HWND hwnd, QWidget *parent);

    QWidget *widget() override { return this; }
    QString shownText() const;
    // Where a check box draws its box and a radio button its circle, and
    // where any button draws its text (a group box: its title); widget
    // pixels, as the painting has them.
    QRect indicatorRect() const;
    QRect labelRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QStyleOptionButton buttonOption(const ButtonView &button) const;
    void paintPushButton(QPainter &painter, const ButtonView &button) const;
    void paintCheck(QPainter &painter, const ButtonView &button) const;
    void paintGroupBox(QPainter &painter) const;
};

}  // namespace platform::qt
