// The "BUTTON" class: push buttons, check boxes, radio buttons and group
// boxes, told apart by the style's type (BS_TYPEMASK).
#pragma once

#include <windows.h>

#include "controls/control_kind.h"
#include "user/window.h"

namespace platform {

struct ButtonState final : ControlState {
    WORD check = BST_UNCHECKED;  // or BST_CHECKED, BST_INDETERMINATE
    bool pushed = false;         // held down by the mouse or the space bar
};

LRESULT CALLBACK ButtonWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

const ButtonState *buttonState(HWND hwnd);
// The kind of button a style makes; ControlKind::Other for a style it does not know.
ControlKind buttonKind(DWORD style);

}  // namespace platform
