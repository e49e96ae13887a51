// The "BUTTON" class: push buttons, check boxes, radio buttons and group
// boxes, told apart by the low four bits of the style.
#pragma once

#include <windows.h>

#include "user/window.h"

namespace platform {

enum class ButtonKind { PushButton, DefaultPushButton, CheckBox, RadioButton, GroupBox, Unknown };

struct ButtonState : ControlState {
    WORD check = 0;        // 0 unchecked, 1 checked, 2 indeterminate
    bool pushed = false;   // held down by the mouse or the space bar
};

LRESULT CALLBACK ButtonWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

const ButtonState *buttonState(HWND hwnd);
ButtonKind buttonKind(DWORD style);

}  // namespace platform
