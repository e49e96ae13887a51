// Creating, destroying, showing and naming windows.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "user/create_window.h"
#include "user/window_system.h"
#include "user/window_tree.h"

namespace platform {

namespace {

// Adds to both lists together, because childWithId turns a position in childIds into a handle from
// children.
void linkToParent(Window &window) {
    if (!window.isChild()) return;
    if (Window *parent = windowOf(window.parent)) {
        parent->children.push_back(window.handle);
        parent->childIds.push_back(window.id);
    }
}

void unlinkFromParent(const Window &window) {
    if (!window.isChild()) return;
    Window *parent = windowOf(window.parent);
    if (parent == nullptr) return;
    const auto at = std::find(parent->children.begin(), parent->children.end(), window.handle);
    if (at == parent->children.end()) return;
    // The ID is removed by position, not by value, since siblings may share one. It goes first,
    // while `at` is still valid for working out the index.
    parent->childIds.erase(parent->childIds.begin() + (at - parent->children.begin()));
    parent->children.erase(at);
}

// A menu name wins over a menu number; with neither, the window gets no menu.
HMENU classMenu(const WindowClass &windowClass) {
    if (!windowClass.menuName.empty()) return LoadMenu(windowClass.instance, windowClass.menuName.c_str());
    if (windowClass.menuNumber != 0) return LoadMenu(windowClass.instance, MAKEINTRESOURCE(windowClass.menuNumber));
    return 0;
}

// Windows owned by `owner` (its popups and dialogs), which go before it.
std::vector<HWND> ownedWindows(HWND owner) {
    std::vector<HWND> owned;
    WindowSystem::current().forEachWindow([&](HWND handle, const Window &w) {
        if (!w.isChild() && w.owner == owner && !w.destroying) owned.push_back(handle);
    });
    return owned;
}

// Sends WM_DESTROY to a window before its children, the reverse of freeTree's order, and frees
// nothing itself.
void sendDestroy(HWND handle) {
    SendMessage(handle, WM_DESTROY, 0, 0);
    const Window *w = windowOf(handle);
    if (w == nullptr) return;
    // A copy, because a handler may destroy a child and so change the window's own list.
    const std::vector<HWND> children = w->children;
    for (HWND child : children)
        if (Window *c = windowOf(child)) {
            // Marked first, so that a DestroyWindow call from the child's own handler returns at
            // once instead of starting a second teardown.
            c->destroying = true;
            sendDestroy(child);
        }
}

// Frees from the leaves up: a child gets WM_NCDESTROY and leaves the table before its parent does.
// Each freed child unlinks itself from the parent's list, so the loop walks a copy.
void freeTree(HWND handle) {
    WindowSystem &system = WindowSystem::current();
    Window *w = system.window(handle);
    if (w == nullptr) return;
    const std::vector<HWND> children = w->children;
    for (HWND child : children) freeTree(child);
    SendMessage(handle, WM_NCDESTROY, 0, 0);
    // The handler ran in between, so the old pointer may be stale.
    w = system.window(handle);
    if (w == nullptr) return;
    // The presentation hears of it while the handle still resolves; removal from the table comes
    // last because the steps between still read the record.
    system.presentation().windowChanged(handle, WindowChange::Destroyed);
    unlinkFromParent(*w);
    if (system.focus() == handle) system.setFocusHandle(0);
    if (system.activeWindow() == handle) system.setActiveWindow(0);
    system.dropMessagesFor(handle);
    if (w->menu != 0 && !w->isChild()) system.menus().remove(w->menu);
    system.windows().remove(handle);
}

}  // namespace

// Does nothing for a window that is gone, so callers may use it after a message whose handler
// could have destroyed the window.
void notifyChange(HWND handle, WindowChange change) {
    if (windowOf(handle) != nullptr) WindowSystem::current().presentation().windowChanged(handle, change);
}

// Only sets flags; windowNeedingPaint finds them later. No message is sent, so the child list
// cannot change under the loop.
void invalidateTree(HWND handle) {
    Window *w = windowOf(handle);
    if (w == nullptr) return;
    w->needsPaint = true;
    for (HWND child : w->children) invalidateTree(child);
}

// Fills the record, gives it a handle, links it to its parent, and only then sends the creation
// messages, whose handlers may already look the window up. Those handlers may also destroy it, so
// the handle is checked again before it is used or returned.
HWND createWindow(WindowCreation creation) {
    WindowSystem &system = WindowSystem::current();
    // The class must be given by name; an atom is turned down.
    if (creation.className == nullptr || IS_INTRESOURCE(creation.className)) return 0;
    const WindowClass *windowClass = system.findClass(creation.className, creation.instance);
    if (windowClass == nullptr) return 0;
    const bool child = (creation.style & WS_CHILD) != 0;
    if (child && windowOf(creation.parent) == nullptr) return 0;

    auto record = std::make_unique<Window>();
    Window &window = *record;
    window.windowClass = windowClass;
    window.proc = windowClass->proc;
    window.instance = creation.instance;
    window.style = creation.style;
    if (child) {
        window.parent = creation.parent;
        window.id = creation.id;
    } else {
        // A child without a living parent fails above, while any other window is just left without
        // an owner.
        window.owner = windowOf(creation.parent) != nullptr ? creation.parent : 0;
    }
    // A text that is really a small integer is a resource number, so it must not be read as a
    // string.
    if (creation.text != nullptr && IS_INTRESOURCE(creation.text))
        window.textResource = static_cast<WORD>(reinterpret_cast<uintptr_t>(creation.text));
    else if (creation.text != nullptr)
        window.text = creation.text;
    // CW_USEDEFAULT in x also discards y: both become 0 and the flag records the request. A child
    // does not get this treatment.
    window.defaultPosition = !child && creation.x == CW_USEDEFAULT;
    window.rect = {window.defaultPosition ? 0 : creation.x, window.defaultPosition ? 0 : creation.y,
                   std::max(0, creation.width), std::max(0, creation.height)};
    window.font = creation.font;
    window.dialog = std::move(creation.dialog);
    window.extraBytes.assign(static_cast<std::size_t>(std::max(0, windowClass->windowExtra)), 0);

    // The table takes over the record, but the object itself does not move, so `window` still
    // refers to it once a handle has been given.
    const HWND handle = system.windows().add(std::move(record));
    if (handle == 0) return 0;
    window.handle = handle;
    if (!child) window.menu = creation.menu != 0 ? creation.menu : classMenu(*windowClass);
    linkToParent(window);

    CREATESTRUCT create{};
    create.lpCreateParams = creation.param;
    create.hInstance = creation.instance;
    // As in the API call, this field carries the ID for a child and the menu for other windows.
    create.hMenu = child ? static_cast<HMENU>(creation.id) : window.menu;
    create.hwndParent = creation.parent;
    // Taken from the stored rectangle, so the handler sees 0 for a default position or a negative
    // size, not the raw argument.
    create.x = static_cast<short>(window.rect.x);
    create.y = static_cast<short>(window.rect.y);
    create.cx = static_cast<short>(window.rect.width);
    create.cy = static_cast<short>(window.rect.height);
    create.style = static_cast<LONG>(creation.style);
    create.lpszName = creation.text;
    create.lpszClass = creation.className;
    const LPARAM createParam = reinterpret_cast<LPARAM>(&create);

    // A zero from WM_NCCREATE refuses the window, and WM_CREATE is then not sent; -1 from
    // WM_CREATE refuses it too.
    if (!SendMessage(handle, WM_NCCREATE, 0, createParam) || SendMessage(handle, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(handle);
        return 0;
    }
    if (windowOf(handle) == nullptr) return 0;  // destroyed itself while being created
    system.presentation().windowChanged(handle, WindowChange::Created);
    // A window created with WS_VISIBLE is counted and painted here, as it does not pass through
    // ShowWindow.
    if (windowOf(handle) != nullptr && windowOf(handle)->isVisible()) {
        if (!child) system.countShownTopLevel();
        invalidateTree(handle);
        notifyChange(handle, WindowChange::Shown);
    }
    return windowOf(handle) != nullptr ? handle : 0;
}

}  // namespace platform

using namespace platform;

extern "C" {

HWND WINAPI CreateWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y, int nWidth,
                         int nHeight, HWND hwndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpvParam) {
    WindowCreation creation;
    creation.className = lpszClassName;
    creation.text = lpszWindowName;
    creation.style = dwStyle;
    creation.x = x;
    creation.y = y;
    creation.width = nWidth;
    creation.height = nHeight;
    creation.parent = hwndParent;
    // One argument serves two uses. As an ID it is read as a signed 16-bit value, so 0xFFFF
    // becomes -1.
    if (dwStyle & WS_CHILD)
        creation.id = static_cast<short>(hMenu);
    else
        creation.menu = hMenu;
    creation.instance = hInstance;
    creation.param = lpvParam;
    if (const Window *parent = windowOf(hwndParent); parent != nullptr && (dwStyle & WS_CHILD))
        creation.font = parent->font;
    return createWindow(std::move(creation));
}

// Owned windows go first, then this one is hidden, and then two passes follow: WM_DESTROY down the
// whole tree, then the freeing. During the first pass, parents and children can still reach each
// other by handle.
BOOL WINAPI DestroyWindow(HWND hwnd) {
    Window *w = windowOf(hwnd);
    if (w == nullptr) return FALSE;
    if (w->destroying) return TRUE;
    // Set before any message goes out, so a nested call for the same window stops at the test
    // above.
    w->destroying = true;
    for (HWND owned : ownedWindows(hwnd)) DestroyWindow(owned);
    w = windowOf(hwnd);  // an owned window's destruction may have taken this one along
    if (w == nullptr) return TRUE;
    if (w->isVisible()) {
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        notifyChange(hwnd, WindowChange::Hidden);
    }
    WindowSystem &system = WindowSystem::current();
    // Done while the parent links still exist, since isInside climbs them from the focus window.
    if (isInside(system.focus(), hwnd)) system.setFocusHandle(0);
    sendDestroy(hwnd);
    freeTree(hwnd);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) { return windowOf(hwnd) != nullptr; }

// Returns whether the window was visible before, not whether the call worked. An unchanged state
// sends no message.
BOOL WINAPI ShowWindow(HWND hwnd, int nCmdShow) {
    Window *w = windowOf(hwnd);
    if (w == nullptr) return FALSE;
    const bool wasVisible = w->isVisible();
    const bool show = nCmdShow != SW_HIDE;
    if (show == wasVisible) return wasVisible;
    SendMessage(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if ((w = windowOf(hwnd)) == nullptr) return wasVisible;
    if (show) {
        w->style |= WS_VISIBLE;
        if (!w->isChild()) WindowSystem::current().countShownTopLevel();
        invalidateTree(hwnd);
        notifyChange(hwnd, WindowChange::Shown);
        // Children and the show commands that ask for no activation leave the active window and
        // the focus alone.
        const bool activate = !w->isChild() && nCmdShow != SW_SHOWNA && nCmdShow != SW_SHOWNOACTIVATE &&
                              nCmdShow != SW_SHOWMINNOACTIVE;
        if (activate) {
            WindowSystem::current().setActiveWindow(hwnd);
            // Focus already on this window or one of its descendants stays there.
            if (!isInside(GetFocus(), hwnd)) SetFocus(hwnd);
        }
    } else {
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
        if (isInside(GetFocus(), hwnd)) WindowSystem::current().setFocusHandle(0);
        notifyChange(hwnd, WindowChange::Hidden);
    }
    return wasVisible;
}

// Needs every parent visible too, whereas ShowWindow looks only at the window's own style bit.
BOOL WINAPI IsWindowVisible(HWND hwnd) { return isShowing(hwnd); }

BOOL WINAPI EnableWindow(HWND hwnd, BOOL fEnable) {
    Window *w = windowOf(hwnd);
    if (w == nullptr) return FALSE;
    const bool wasDisabled = !w->isEnabled();
    // Equal values mean a real change: TRUE for a disabled window, or FALSE for an enabled one.
    if (fEnable == wasDisabled) {
        if (fEnable)
            w->style &= ~static_cast<DWORD>(WS_DISABLED);
        else
            w->style |= WS_DISABLED;
        SendMessage(hwnd, WM_ENABLE, fEnable ? TRUE : FALSE, 0);
        notifyChange(hwnd, WindowChange::Enabled);
    }
    return wasDisabled;
}

BOOL WINAPI IsWindowEnabled(HWND hwnd) {
    const Window *w = windowOf(hwnd);
    return w != nullptr && w->isEnabled();
}

// Sends WM_PAINT at once, without waiting for the queue, and only to this window, not its
// children.
void WINAPI UpdateWindow(HWND hwnd) {
    const Window *w = windowOf(hwnd);
    if (w != nullptr && w->needsPaint && isShowing(hwnd)) SendMessage(hwnd, WM_PAINT, 0, 0);
}

// For a window that is not a child this gives the owner, or 0 when it has none.
HWND WINAPI GetParent(HWND hwnd) {
    const Window *w = windowOf(hwnd);
    if (w == nullptr) return 0;
    return w->isChild() ? w->parent : w->owner;
}

HWND WINAPI GetDlgItem(HWND hwndDlg, int idDlgItem) { return childWithId(hwndDlg, idDlgItem); }

int WINAPI GetDlgCtrlID(HWND hwnd) {
    const Window *w = windowOf(hwnd);
    return w != nullptr && w->isChild() ? w->id : 0;
}

void WINAPI SetWindowText(HWND hwnd, LPCSTR lpsz) {
    // NULL becomes an empty text, so the handler always receives a string.
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpsz != nullptr ? lpsz : ""));
}

int WINAPI GetWindowText(HWND hwnd, LPSTR lpsz, int cbMax) {
    if (lpsz == nullptr || cbMax <= 0) return 0;
    // The size is capped to fit 16 bits: 70000 is sent as 65535.
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(std::min(cbMax, 0xFFFF)),
                                        reinterpret_cast<LPARAM>(lpsz)));
}

void WINAPI SetDlgItemText(HWND hwndDlg, int idDlgItem, LPCSTR lpsz) {
    SetWindowText(GetDlgItem(hwndDlg, idDlgItem), lpsz);
}

int WINAPI GetDlgItemText(HWND hwndDlg, int idDlgItem, LPSTR lpsz, int cbMax) {
    // Emptied first, so that the caller does not read old contents when no item has the ID.
    if (lpsz != nullptr && cbMax > 0) lpsz[0] = '\0';
    return GetWindowText(GetDlgItem(hwndDlg, idDlgItem), lpsz, cbMax);
}

void WINAPI GetClientRect(HWND hwnd, RECT FAR *lprc) {
    if (lprc == nullptr) return;
    *lprc = RECT{};
    // Left and top stay 0, and an unknown window gives an empty rectangle.
    if (const Window *w = windowOf(hwnd)) {
        lprc->right = static_cast<short>(w->rect.width);
        lprc->bottom = static_cast<short>(w->rect.height);
    }
}

// The rectangle and the erase flag are ignored: the whole window is marked, but not its children,
// unlike invalidateTree.
void WINAPI InvalidateRect(HWND hwnd, const RECT FAR *, BOOL) {
    if (Window *w = windowOf(hwnd)) w->needsPaint = true;
}

}  // extern "C"
