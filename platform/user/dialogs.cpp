// The dialog manager: windows made from dialog templates, modeless and modal.
#include <windows.h>

#include "gdi/gdi.h"
#include "resources/resource_file.h"
#include "user/create_window.h"
#include "user/dialog_keys.h"
#include "user/window_system.h"
#include "user/window_tree.h"

using namespace platform;

namespace {

int scaled(int units, int baseUnit, int unitsPerBase) {
    // Rounds as the dialog manager does: to the nearest pixel.
    const long product = static_cast<long>(units) * baseUnit;
    // Integer division drops the fraction toward zero, so a negative product is rounded on its
    // magnitude. 6 units at a base unit of 7 are 42 / 4 = 10.5 pixels: (42 + 2) / 4 gives 11, and
    // -6 units give -11.
    return static_cast<int>(product >= 0 ? (product + unitsPerBase / 2) / unitsPerBase
                                         : -((-product + unitsPerBase / 2) / unitsPerBase));
}

// A numbered menu comes back through `number` with an empty string; a named one leaves `number`
// alone, so the caller starts it at 0.
std::string menuName(const resources::ResourceName &name, WORD &number) {
    if (name.isNumber()) {
        number = std::get<std::uint16_t>(name.value);
        return {};
    }
    return std::get<std::string>(name.value);
}

// Makes the window, then its controls, then sends WM_INITDIALOG. Returns 0 when the template or a
// window cannot be had, or the dialog is gone by the end. A modal dialog comes back still hidden,
// for DialogBox to show.
HWND createDialog(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC proc, bool modal) {
    WindowSystem &system = WindowSystem::current();
    const Instance *instance = system.instance(hInstance);
    if (instance == nullptr || lpszTemplate == nullptr) return 0;
    const resources::Resource *resource =
        instance->resources.find(resources::ResourceType::Dialog, resources::resourceNameFrom(lpszTemplate));
    if (resource == nullptr) return 0;
    auto parsed = resources::parseDialogTemplate(resource->data);
    if (!parsed) return 0;
    const resources::DialogTemplate &dialogTemplate = *parsed;

    FontSpec font;
    if (dialogTemplate.hasFont) font = FontSpec{dialogTemplate.faceName, dialogTemplate.pointSize, false};
    const FontMetrics metrics = system.gdi().metrics(font);
    auto state = std::make_unique<DialogState>();
    state->proc = proc;
    state->modal = modal;
    state->baseUnitX = metrics.averageWidth;
    state->baseUnitY = metrics.height;
    // Copied out because `state` is moved into the creation below, while the controls still need
    // these units.
    const int baseX = state->baseUnitX;
    const int baseY = state->baseUnitY;

    WindowCreation creation;
    creation.className = dialogTemplate.className.empty() ? dialogClassName : dialogTemplate.className.c_str();
    creation.text = dialogTemplate.caption.c_str();
    // Created hidden, so that the controls are in place and WM_INITDIALOG has run before a
    // modeless dialog is shown at the end.
    creation.style = dialogTemplate.style & ~static_cast<DWORD>(WS_VISIBLE);
    const bool defaultPosition = dialogTemplate.x == static_cast<std::int16_t>(CW_USEDEFAULT);
    // CW_USEDEFAULT is a marker, not a distance, so it passes unscaled and takes no owner offset.
    int x = defaultPosition ? CW_USEDEFAULT : scaled(dialogTemplate.x, baseX, 4);
    int y = scaled(dialogTemplate.y, baseY, 8);
    // A dialog's position is relative to its owner's client area.
    const Window *owner = windowOf(hwndOwner);
    if (!defaultPosition && owner != nullptr && !(dialogTemplate.style & DS_ABSALIGN)) {
        const Window *top = windowOf(topLevelOf(hwndOwner));
        x += top != nullptr ? top->rect.x : 0;
        y += top != nullptr ? top->rect.y : 0;
    }
    creation.x = x;
    creation.y = y;
    creation.width = scaled(dialogTemplate.cx, baseX, 4);
    creation.height = scaled(dialogTemplate.cy, baseY, 8);
    creation.parent = owner != nullptr ? topLevelOf(hwndOwner) : 0;
    creation.instance = hInstance;
    creation.font = font;
    creation.dialog = std::move(state);
    if (dialogTemplate.menu) {
        WORD number = 0;
        const std::string name = menuName(*dialogTemplate.menu, number);
        creation.menu = LoadMenu(hInstance, number != 0 ? MAKEINTRESOURCE(number) : name.c_str());
    }
    const HWND dialog = createWindow(std::move(creation));
    if (dialog == 0) return 0;

    for (const resources::DialogItemTemplate &item : dialogTemplate.items) {
        WindowCreation child;
        child.className = item.className.c_str();
        // Declared outside the branch so that the characters `child.text` points to last until
        // createWindow has run.
        std::string text;
        if (item.text.isNumber()) {
            child.text = MAKEINTRESOURCE(std::get<std::uint16_t>(item.text.value));
        } else {
            text = std::get<std::string>(item.text.value);
            child.text = text.c_str();
        }
        child.style = item.style | WS_CHILD;
        child.x = scaled(item.x, baseX, 4);
        child.y = scaled(item.y, baseY, 8);
        child.width = scaled(item.cx, baseX, 4);
        child.height = scaled(item.cy, baseY, 8);
        child.parent = dialog;
        child.id = static_cast<std::int16_t>(item.id);
        child.instance = hInstance;
        child.font = font;
        // Code that runs while a control is created may destroy the dialog, so it is looked up
        // again after each one; a half-built dialog is not kept.
        if (createWindow(std::move(child)) == 0 || windowOf(dialog) == nullptr) {
            DestroyWindow(dialog);
            return 0;
        }
    }

    const HWND firstStop = nextTabStop(dialog, 0, true);
    // A nonzero answer leaves the focus to us; zero means the procedure has dealt with it. The
    // control is looked up again because the procedure may have destroyed it.
    if (SendMessage(dialog, WM_INITDIALOG, firstStop, 0) && firstStop != 0 && windowOf(firstStop) != nullptr)
        SetFocus(firstStop);
    if (windowOf(dialog) == nullptr) return 0;
    if (!modal && (dialogTemplate.style & WS_VISIBLE)) ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

// The window owns the state. The pointer is null for a window that is no dialog or no longer
// exists, and must be fetched again after a call that may destroy the window.
DialogState *dialogState(HWND hwnd) {
    const Window *w = windowOf(hwnd);
    return w != nullptr ? w->dialog.get() : nullptr;
}

}  // namespace

extern "C" {

HWND WINAPI CreateDialog(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc) {
    return createDialog(hInstance, lpszTemplate, hwndOwner, dlgprc, false);
}

// Runs its own message loop until EndDialog marks the state, the window goes away or WM_QUIT
// arrives. Returns -1 when the dialog could not be made or its window is gone when the loop ends.
int WINAPI DialogBox(HINSTANCE hInstance, LPCSTR lpszTemplate, HWND hwndOwner, DLGPROC dlgprc) {
    const HWND dialog = createDialog(hInstance, lpszTemplate, hwndOwner, dlgprc, true);
    if (dialog == 0) return -1;
    const HWND owner = topLevelOf(hwndOwner);
    // An owner that was already disabled, say by an outer modal dialog, stays disabled afterwards.
    const bool reenableOwner = owner != 0 && IsWindowEnabled(owner);
    if (reenableOwner) EnableWindow(owner, FALSE);

    // EndDialog may already have been called from WM_INITDIALOG; such a dialog is not shown.
    if (DialogState *state = dialogState(dialog); state != nullptr && !state->ended) {
        ShowWindow(dialog, SW_SHOWNORMAL);
        notifyChange(dialog, WindowChange::ModalBegin);
    }
    MSG message;
    for (;;) {
        const DialogState *state = dialogState(dialog);
        if (state == nullptr || state->ended) break;
        if (!GetMessage(&message, 0, 0, 0)) {
            PostQuitMessage(static_cast<short>(message.wParam));  // the loop outside ends too
            break;
        }
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    const DialogState *state = dialogState(dialog);
    // Read before DestroyWindow below, since the state goes with the window.
    const int result = state != nullptr ? state->result : -1;
    notifyChange(dialog, WindowChange::ModalEnd);

    if (reenableOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
    if (IsWindow(dialog)) DestroyWindow(dialog);
    if (IsWindow(owner)) {
        WindowSystem::current().setActiveWindow(owner);
        SetFocus(owner);
    }
    return result;
}

// A modal dialog is only marked: DialogBox sees the mark once the current dispatch returns, and
// destroys the window itself. A modeless one is hidden but not destroyed here.
void WINAPI EndDialog(HWND hwndDlg, int nResult) {
    DialogState *state = dialogState(hwndDlg);
    if (state == nullptr) return;
    state->ended = true;
    state->result = nResult;
    if (!state->modal) ShowWindow(hwndDlg, SW_HIDE);
}

LRESULT WINAPI DefDlgProc(HWND hwndDlg, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    DialogState *state = dialogState(hwndDlg);
    if (state != nullptr && state->proc != nullptr) {
        const BOOL handled = state->proc(hwndDlg, uMsg, wParam, lParam);
        // The answer to WM_INITDIALOG goes back even when it is 0, because createDialog decides
        // about the focus by it.
        if (handled || uMsg == WM_INITDIALOG) return handled;
        // The procedure may have destroyed the dialog, leaving no window to run the defaults on.
        if (windowOf(hwndDlg) == nullptr) return 0;
    }
    switch (uMsg) {
    case WM_CLOSE:
        // Closing a dialog asks it to cancel; only the dialog decides to end.
        SendMessage(hwndDlg, WM_COMMAND, IDCANCEL, MAKELPARAM(GetDlgItem(hwndDlg, IDCANCEL), BN_CLICKED));
        return 0;
    case WM_SETFOCUS:
        // The focus goes on to the first control that takes it.
        if (const HWND first = nextTabStop(hwndDlg, 0, true)) SetFocus(first);
        return 0;
    case WM_COMMAND:
        return 0;
    default:
        return DefWindowProc(hwndDlg, uMsg, wParam, lParam);
    }
}

// Packs the default font's average width in the low word and its height in the high word, the
// order in which dialogBaseUnits unpacks them.
LONG WINAPI GetDialogBaseUnits(void) {
    const FontMetrics metrics = Gdi::current().metrics(FontSpec{});
    return MAKELONG(metrics.averageWidth, metrics.height);
}

}  // extern "C"
