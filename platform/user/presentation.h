// What shows the windows to the user: the window system tells it what
// changed and waits in it for input, and GDI measures text with it.  A
// presentation turns what the user does into posted messages (see
// user/input.h); it never holds control state of its own.
#pragma once

#include <windows.h>

#include <string_view>

#include "gdi/font.h"
#include "user/shown_observer.h"

namespace platform {

enum class WindowChange {
    Created,    // the window exists; children follow with their own Created
    Destroyed,  // the window is about to go; its handle is still valid
    Shown,
    Hidden,
    Moved,      // position or size
    Text,
    Enabled,    // enabled or disabled
    Content,    // control state: items, selection, check, tab stops, extent
    Focus,      // the window gained or lost the focus
    Menu,
    ModalBegin,  // a modal dialog started its loop
    ModalEnd,
};

// It measures text for GDI too (TextMeasure, gdi/font.h): the fonts are
// the ones it draws with.
class Presentation : public TextMeasure {
public:
    virtual void windowChanged(HWND window, WindowChange change) = 0;

    // A line from the system itself, not from any window: what it could not
    // do for the program (a module list left incomplete, a list full), shown
    // until another takes its place.  Empty: there is none.
    virtual void showNotice(std::string_view text) = 0;

    // Blocks until the user has done something (posting its messages) and
    // returns true, or returns false when no input can come any more.
    virtual bool waitForInput() = 0;

    // From now on `observer` (null: none), which must outlive the
    // presentation, is told once when the first picture the presentation
    // puts out after the program first waited for input is out.  One that
    // shows nothing to anyone (the headless presentation) never tells.
    virtual void tellWhenShown(ShownObserver *observer) { (void)observer; }
};

}  // namespace platform
