/*
 * Maps a window to its kind by asking for each control's state in turn; the style only refines a
 * button or a static.
 */
#include "controls/control_kind.h"

#include "controls/button.h"
#include "controls/listbox.h"
#include "controls/static.h"
#include "user/window_system.h"

namespace platform {

ControlKind controlKind(HWND window) {
    const Window *w = windowOf(window);
    // Comes first because the state lookups below go through `w`.
    if (w == nullptr) return ControlKind::Other;
    if (w->controlAs<ListBoxState>() != nullptr) return ControlKind::ListBox;
    if (w->controlAs<ButtonState>() != nullptr) return buttonKind(w->style);
    if (w->controlAs<StaticState>() != nullptr)
        return staticShowsIcon(w->style) ? ControlKind::StaticIcon : ControlKind::StaticText;
    return ControlKind::Other;
}

}  // namespace platform
