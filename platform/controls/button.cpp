// Buttons.  What a click does depends on the style; one row of the table
// below per style says it.
#include "controls/button.h"

#include <memory>

#include "controls/notify.h"
#include "user/create_window.h"
#include "user/window.h"
#include "user/window_system.h"

namespace platform {

// What a button keeps; only this file sees it.
struct ButtonState final : ControlState {
    WORD check = BST_UNCHECKED;  // or BST_CHECKED, BST_INDETERMINATE
    bool pushed = false;         // held down by the mouse or the space bar
};

namespace {

struct ButtonBehaviour {
    ControlKind kind;
    bool clickable;    // takes clicks and the space bar
    bool autoCheck;    // a click moves the check before the parent hears of it
    bool radio;        // a click checks it and clears the others of its group
    WORD checkStates;  // how many check states BM_SETCHECK accepts; 0 for none
    LRESULT dialogCode;
};

constexpr ButtonBehaviour unknownButton{ControlKind::Other, false, false, false, 0, DLGC_BUTTON};

// Indexed by the style's type.
constexpr ButtonBehaviour behaviours[] = {
    /* BS_PUSHBUTTON      */ {ControlKind::PushButton, true, false, false, 0, DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON},
    /* BS_DEFPUSHBUTTON   */ {ControlKind::DefaultPushButton, true, false, false, 0, DLGC_BUTTON | DLGC_DEFPUSHBUTTON},
    /* BS_CHECKBOX        */ {ControlKind::CheckBox, true, false, false, 2, DLGC_BUTTON},
    /* BS_AUTOCHECKBOX    */ {ControlKind::CheckBox, true, true, false, 2, DLGC_BUTTON},
    /* BS_RADIOBUTTON     */ {ControlKind::RadioButton, true, false, false, 2, DLGC_BUTTON | DLGC_RADIOBUTTON},
    /* BS_3STATE          */ {ControlKind::CheckBox, true, false, false, 3, DLGC_BUTTON},
    /* BS_AUTO3STATE      */ {ControlKind::CheckBox, true, true, false, 3, DLGC_BUTTON},
    /* BS_GROUPBOX        */ {ControlKind::GroupBox, false, false, false, 0, DLGC_STATIC},
    /* BS_USERBUTTON      */ unknownButton,
    /* BS_AUTORADIOBUTTON */ {ControlKind::RadioButton, true, false, true, 2, DLGC_BUTTON | DLGC_RADIOBUTTON},
};

const ButtonBehaviour &behaviourOf(DWORD style) {
    const DWORD type = style & BS_TYPEMASK;
    return type < std::size(behaviours) ? behaviours[type] : unknownButton;
}

ButtonState *stateOf(HWND hwnd) {
    const Window *w = windowOf(hwnd);
    return w != nullptr ? w->controlAs<ButtonState>() : nullptr;
}

const ButtonBehaviour &behaviourOf(HWND hwnd) {
    const Window *w = windowOf(hwnd);
    return w != nullptr ? behaviourOf(w->style) : unknownButton;
}

// The check as BM_GETCHECK answers: none for a kind of button that has none.
WORD checkOf(HWND hwnd, const ButtonState &state) {
    return behaviourOf(hwnd).checkStates != 0 ? state.check : WORD{BST_UNCHECKED};
}

void changed(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    notifyChange(hwnd, WindowChange::Content);
}

void buttonSetCheck(HWND hwnd, ButtonState &state, WPARAM check) {
    const ButtonBehaviour &behaviour = behaviourOf(hwnd);
    if (behaviour.checkStates == 0) return;
    const WORD value = check < behaviour.checkStates ? static_cast<WORD>(check) : BST_CHECKED;
    if (value == state.check) return;
    state.check = value;
    changed(hwnd);
}

// Clears the other auto radio buttons of the group `hwnd` belongs to.
void clearRadioGroup(HWND hwnd) {
    const Window *w = windowOf(hwnd);
    const Window *parent = w != nullptr ? windowOf(w->parent) : nullptr;
    if (parent == nullptr) return;
    const std::vector<HWND> siblings = parent->children;
    std::size_t start = 0, end = siblings.size();
    for (std::size_t i = 0; i < siblings.size(); ++i) {
        // A group opens at a WS_GROUP control, the clicked one included.
        const Window *s = windowOf(siblings[i]);
        if (s != nullptr && (s->style & WS_GROUP)) start = i;
        if (siblings[i] == hwnd) {
            for (std::size_t j = i + 1; j < siblings.size(); ++j)
                if (const Window *t = windowOf(siblings[j]); t != nullptr && (t->style & WS_GROUP)) {
                    end = j;
                    break;
                }
            break;
        }
    }
    for (std::size_t i = start; i < end; ++i)
        if (siblings[i] != hwnd && behaviourOf(siblings[i]).radio)
            SendMessage(siblings[i], BM_SETCHECK, BST_UNCHECKED, 0);
}

// What a click does: the check moves first, then the parent hears of it.
void buttonClick(HWND hwnd, ButtonState &state) {
    const ButtonBehaviour &behaviour = behaviourOf(hwnd);
    if (behaviour.autoCheck) buttonSetCheck(hwnd, state, (state.check + 1u) % behaviour.checkStates);
    if (behaviour.radio) {
        buttonSetCheck(hwnd, state, BST_CHECKED);
        clearRadioGroup(hwnd);
    }
    notifyParent(hwnd, BN_CLICKED);
}

void buttonPress(HWND hwnd, bool takeFocus) {
    if (!behaviourOf(hwnd).clickable) return;
    if (takeFocus) SetFocus(hwnd);
    ButtonState *state = stateOf(hwnd);  // the focus change may have run the parent's code
    if (state != nullptr && !state->pushed) {
        state->pushed = true;
        changed(hwnd);
    }
}

void buttonRelease(HWND hwnd, ButtonState &state, bool inside) {
    if (!state.pushed) return;
    state.pushed = false;
    changed(hwnd);
    if (inside) buttonClick(hwnd, state);
}

bool pointInside(HWND hwnd, LPARAM lParam) {
    const Window *w = windowOf(hwnd);
    const int x = static_cast<std::int16_t>(LOWORD(lParam));
    const int y = static_cast<std::int16_t>(HIWORD(lParam));
    return x >= 0 && y >= 0 && x < w->rect.width && y < w->rect.height;
}

}  // namespace

std::optional<ButtonView> ButtonView::of(HWND hwnd) {
    const ButtonState *state = stateOf(hwnd);
    if (state == nullptr) return std::nullopt;
    return ButtonView(hwnd, *state);
}

ControlKind ButtonView::kind() const { return behaviourOf(hwnd_).kind; }

WORD ButtonView::check() const { return checkOf(hwnd_, *state_); }

bool ButtonView::pushed() const { return state_->pushed; }

bool ButtonView::focused() const { return GetFocus() == hwnd_; }

ControlKind buttonKind(DWORD style) { return behaviourOf(style).kind; }

LRESULT CALLBACK ButtonWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        windowOf(hwnd)->control = std::make_unique<ButtonState>();
        return 0;
    }
    ButtonState *state = stateOf(hwnd);
    if (state == nullptr) return DefWindowProc(hwnd, message, wParam, lParam);

    switch (message) {
    case BM_GETCHECK: return checkOf(hwnd, *state);
    case BM_SETCHECK: buttonSetCheck(hwnd, *state, wParam); return 0;
    case BM_GETSTATE: return state->check | (state->pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE:
        if (state->pushed != (wParam != 0)) {
            state->pushed = wParam != 0;
            changed(hwnd);
        }
        return 0;
    case WM_GETDLGCODE: return behaviourOf(hwnd).dialogCode;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: buttonPress(hwnd, true); return 0;
    case WM_LBUTTONUP: buttonRelease(hwnd, *state, pointInside(hwnd, lParam)); return 0;
    case WM_KEYDOWN:
        if (wParam == VK_SPACE) buttonPress(hwnd, false);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE) buttonRelease(hwnd, *state, true);
        return 0;
    case WM_KILLFOCUS:
        state->pushed = false;  // a press that loses the focus is no click
        changed(hwnd);
        return 0;
    case WM_SETFOCUS:
    case WM_ENABLE: changed(hwnd); return 0;
    case WM_SETTEXT: {
        const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
        changed(hwnd);
        return result;
    }
    case WM_NCDESTROY: windowOf(hwnd)->control.reset(); return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

}  // namespace platform
