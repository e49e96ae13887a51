// A top-level window: its caption, its class icon, its menu as a menu bar,
// its client area, where the widgets of its children go, and under it the
// system's notice while there is one.  The window manager's close request
// and a return to the window become the platform's messages; Qt never
// closes the window by itself.
#pragma once

#include <QFrame>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <string_view>

#include "presentation/qt/window_view.h"

class QLabel;
class QMenuBar;

namespace platform::qt {

// The system's notice as a strip of one line: the style's warning icon and
// the text, cut with an ellipsis where it is too wide, the whole text its
// tooltip.  It takes the window's width and never widens the window; it
// is hidden while there is no notice.  Its colours are the palette's
// tooltip pair, which every palette, light or dark, makes readable together.
class NoticeStrip final : public QFrame {
public:
    explicit NoticeStrip(QWidget *parent);

    // `text` is already shown by the platform's rule; empty hides the strip.
    void setText(const QString &text);
    QString text() const { return text_; }
    // What the line shows: the text, or as much as fits and an ellipsis.
    QString shownLine() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void cut();

    QString text_;
    QLabel *line_ = nullptr;
    int iconSize_ = 16;
};

class TopLevelWidget final : public QWidget, public WindowView {
public:
    // `owner` shows the window's owner, or is null.
    TopLevelWidget(HWND hwnd, TopLevelWidget *owner);

    QWidget *widget() override { return this; }
    QWidget *clientArea() override { return client_; }
    QMenuBar *menuBar() const { return menuBar_; }
    // The strip of the system's notice; null in an owned window (a dialog),
    // whose owner shows it.
    NoticeStrip *noticeStrip() const { return notice_; }

    void refresh() override;
    void place() override;
    void rebuildMenu();
    // The system's notice (UTF-8, as the window system holds it): the strip
    // shown with it, the window grown by the strip's height; empty hides it.
    void showNotice(std::string_view text);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QPointer<TopLevelWidget> owner_;
    QMenuBar *menuBar_ = nullptr;
    QWidget *client_ = nullptr;
    NoticeStrip *notice_ = nullptr;
};

}  // namespace platform::qt
