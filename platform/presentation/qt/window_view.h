// What the Qt presentation asks of the widget that shows one window.  The
// widget draws from the window system's state each time it paints and
// keeps none of its own; what the user does goes back as posted messages.
#pragma once

#include <windows.h>

#include <QStyleOption>
#include <QWidget>

#include "user/window.h"

namespace platform::qt {

class WindowView {
public:
    explicit WindowView(HWND hwnd) : hwnd_(hwnd) {}
    virtual ~WindowView() = default;
    WindowView(const WindowView &) = delete;
    WindowView &operator=(const WindowView &) = delete;

    HWND hwnd() const { return hwnd_; }
    virtual QWidget *widget() = 0;
    // Where the widgets of the window's children go.
    virtual QWidget *clientArea() { return widget(); }
    // The window's text, state or content changed.
    virtual void refresh() { widget()->update(); }
    // Its position or size changed; a child sits at its client rectangle.
    virtual void place();

private:
    HWND hwnd_;
};

// The window of a handle while it exists.
const Window *platformWindow(HWND hwnd);

bool hasPlatformFocus(HWND hwnd);

// A style option for `widget` whose enabled and focus states are the
// window's, not the widget's.
void initPlatformStyle(QStyleOption &option, const QWidget *widget, HWND hwnd);

}  // namespace platform::qt
