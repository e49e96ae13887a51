/*
 * Asks the list box, button and static code in turn whether the window is theirs; the first to
 * claim it settles the kind.
 */
#include "controls/control_kind.h"

#include "controls/button.h"
#include "controls/listbox.h"
#include "controls/static.h"
#include "user/window_system.h"

namespace platform {

ControlKind controlKind(HWND window) {
    const Window *w = windowOf(window);
    if (w == nullptr) return ControlKind::Other;
    if (isListBox(window)) return ControlKind::ListBox;
    // A button whose style has no known kind returns Other here, without reaching the static test.
    if (const std::optional<ButtonView> button = ButtonView::of(window)) return button->kind();
    if (isStatic(window)) return staticShowsIcon(w->style) ? ControlKind::StaticIcon : ControlKind::StaticText;
    return ControlKind::Other;
}

}  // namespace platform
