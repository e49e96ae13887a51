// Which built-in control a window is, as a presentation needs to know to
// show it: told by the state its control made at WM_CREATE (so a class that
// hands its messages on to a built-in procedure counts as that control) and
// by its style.
#pragma once

#include <windows.h>

namespace platform {

enum class ControlKind {
    ListBox,
    PushButton,
    DefaultPushButton,
    CheckBox,     // two states or three
    RadioButton,
    GroupBox,
    StaticText,   // any static but an icon: text, or a style that shows none
    StaticIcon,
    Other,        // no built-in control, a button of a style it does not know, or no window
};

ControlKind controlKind(HWND window);

}  // namespace platform
