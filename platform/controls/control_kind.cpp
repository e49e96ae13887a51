#include "controls/control_kind.h"

#include "controls/button.h"
#include "controls/listbox.h"
#include "controls/static.h"
#include "user/window_system.h"

namespace platform {

namespace {

ControlKind ofButton(DWORD style) {
    switch (buttonKind(style)) {
    case ButtonKind::PushButton: return ControlKind::PushButton;
    case ButtonKind::DefaultPushButton: return ControlKind::DefaultPushButton;
    case ButtonKind::CheckBox: return ControlKind::CheckBox;
    case ButtonKind::RadioButton: return ControlKind::RadioButton;
    case ButtonKind::GroupBox: return ControlKind::GroupBox;
    case ButtonKind::Unknown: break;
    }
    return ControlKind::Other;
}

}  // namespace

ControlKind controlKind(HWND window) {
    const Window *w = windowOf(window);
    if (w == nullptr) return ControlKind::Other;
    if (w->controlAs<ListBoxState>() != nullptr) return ControlKind::ListBox;
    if (w->controlAs<ButtonState>() != nullptr) return ofButton(w->style);
    if (w->controlAs<StaticState>() != nullptr)
        return staticShowsIcon(w->style) ? ControlKind::StaticIcon : ControlKind::StaticText;
    return ControlKind::Other;
}

}  // namespace platform
