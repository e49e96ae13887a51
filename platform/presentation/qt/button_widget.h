// A BUTTON control, drawn with the Qt style from the button's state: push
// buttons, check boxes, radio buttons and group boxes.  A click is posted
// to the platform, which decides what it does.
#pragma once

#include <QWidget>

#include "presentation/qt/window_view.h"

namespace platform::qt {

class ButtonWidget final : public QWidget, public WindowView {
public:
    ButtonWidget(HWND hwnd, QWidget *parent);

    QWidget *widget() override { return this; }
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
};

}  // namespace platform::qt
