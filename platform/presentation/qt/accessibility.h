// The Qt presentation's windows and controls to assistive technology,
// through Qt's accessibility framework (and so AT-SPI on Linux): while an
// AccessibleFactory lives, every widget that shows a window gets an
// interface of ours (accessible_*.h) that answers from the window system's
// state.
#pragma once

class QWidget;

namespace platform::qt {

class AccessibleFactory {
public:
    AccessibleFactory();
    ~AccessibleFactory();
    AccessibleFactory(const AccessibleFactory &) = delete;
    AccessibleFactory &operator=(const AccessibleFactory &) = delete;
};

// A widget was made for a window: its interface is made now, so that the
// state assistive technology first sees is the one it starts from.
void makeAccessible(QWidget *widget);

// The window that `widget` shows changed: assistive technology hears what
// changed since it last heard.
void announceChanges(QWidget *widget);

// The system's notice in `strip`, shown already, has a new text.  Qt tells
// a strip that appears; a screen reader presents a notification as it
// shows, so the new text is told as a new name and the strip showing again.
void announceNoticeChanged(QWidget *strip);

}  // namespace platform::qt
