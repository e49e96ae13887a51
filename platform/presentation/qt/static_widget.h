// A STATIC control: a text or an icon that takes no input.
#pragma once

#include <QWidget>

#include "presentation/qt/window_view.h"

namespace platform::qt {

class StaticWidget final : public QWidget, public WindowView {
public:
    StaticWidget(HWND hwnd, QWidget *parent);

    QWidget *widget() override { return this; }
    // The text as drawn, '&' still marking the underlined letter.
    QString shownText() const;
    // Whether a '&' marks the underlined letter (no SS_NOPREFIX).
    bool marksMnemonic() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

}  // namespace platform::qt
