/*
 * Sends a control's notification synchronously to its parent; handles without a window and
 * non-child windows send nothing.
 */
#include "controls/notify.h"

#include "user/window_system.h"

namespace platform {

void notifyParent(HWND control, WORD code) {
    const Window *w = windowOf(control);
    if (w == nullptr || !w->isChild()) return;
    SendMessage(w->parent, WM_COMMAND, static_cast<WPARAM>(w->id), MAKELPARAM(control, code));
}

}  // namespace platform
