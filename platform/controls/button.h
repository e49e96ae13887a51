// The "BUTTON" class: push buttons, check boxes, radio buttons and group
// boxes, told apart by the style's type (BS_TYPEMASK).  The button keeps
// its check and push state; a presentation shows what a ButtonView reports
// and posts the user's clicks and keys.
#pragma once

#include <windows.h>

#include <optional>

#include "controls/control_kind.h"

namespace platform {

struct ButtonState;

LRESULT CALLBACK ButtonWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// A button as it is to be shown: read only, valid while the button exists.
class ButtonView {
public:
    // The view of `hwnd`, or none when it is not a button.
    static std::optional<ButtonView> of(HWND hwnd);

    ControlKind kind() const;
    // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE, as BM_GETCHECK answers.
    WORD check() const;
    // Held down by the mouse or the space bar.
    bool pushed() const;
    bool focused() const;
    // The push button that Enter presses.
    bool isDefault() const { return kind() == ControlKind::DefaultPushButton; }

private:
    ButtonView(HWND hwnd, const ButtonState &state) : hwnd_(hwnd), state_(&state) {}

    HWND hwnd_;
    const ButtonState *state_;
};

// The kind of button a style makes; ControlKind::Other for a style it does not know.
ControlKind buttonKind(DWORD style);

}  // namespace platform
