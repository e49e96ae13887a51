// A top-level window: its caption, its class icon, its menu as a menu bar,
// and its client area, where the widgets of its children go.  The window
// manager's close request and a return to the window become the platform's
// messages; Qt never closes the window by itself.
#pragma once

#include <QPointer>
#include <QWidget>

#include "presentation/qt/window_view.h"

class QMenuBar;

namespace platform::qt {

class TopLevelWidget final : public QWidget, public WindowView {
public:
    // `owner` shows the window's owner, or is null.
    TopLevelWidget(HWND hwnd, TopLevelWidget *owner);

    QWidget *widget() override { return this; }
    QWidget *clientArea() override { return client_; }
    QMenuBar *menuBar() const { return menuBar_; }

    void refresh() override;
    void place() override;
    void rebuildMenu();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QPointer<TopLevelWidget> owner_;
    QMenuBar *menuBar_ = nullptr;
    QWidget *client_ = nullptr;
};

}  // namespace platform::qt
