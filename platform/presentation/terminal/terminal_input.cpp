/*
 * Routes decoded keys and mouse events either to the terminal's own menus or, as posted input, to
 * the window system. The optional view_.menu decides the path: while it is set, onKey and left
 * clicks in onMouse go to the menu handlers, and open and choose set and clear it. Mouse events
 * are resolved through the Hit stored in each cell of the canvas passed in. Commands, clicks, keys
 * and scrolling are posted rather than carried out here.
 */
#include "presentation/terminal/terminal_input.h"

#include "controls/control_kind.h"
#include "user/input.h"
#include "user/reachable.h"
#include "user/window_system.h"
#include "user/window_tree.h"

namespace platform::terminal {

namespace {

constexpr int wheelLines = 3;

// The top-level window that takes the user's keys, if it can now.
HWND activeTopLevel() {
    // Returns 0 when the user cannot reach the active window, so callers test for 0 before opening
    // menus or closing anything.
    const HWND top = topLevelOf(WindowSystem::current().activeWindow());
    return userCanReach(top) ? top : 0;
}

bool hasSystemMenu(HWND window) {
    const Window *w = windowOf(window);
    return w != nullptr && (w->style & WS_SYSMENU) != 0;
}

// Relies on the scroll kinds standing together in Hit::Kind, from LineUp to PageRight. A new kind
// placed between them would count as scrolling, and one placed outside would not.
bool isScroll(Hit::Kind kind) { return kind >= Hit::Kind::LineUp && kind <= Hit::Kind::PageRight; }

}  // namespace

void TerminalInput::open(HWND window, int barItem) {
    view_.menu = openMenu(window, barItem);
    terminal_.redraw(false);
}

void TerminalInput::closeActive() {
    const HWND top = activeTopLevel();
    if (top != 0 && hasSystemMenu(top))
        input::postClose(top);
    else
        terminal_.beep();  // a window without a system menu closes only its own way
}

// Needs an open menu, as view_.menu is dereferenced unchecked.
void TerminalInput::choose(int index) {
    // Copied because the reset below destroys the original, while the entries and the target
    // window are still needed.
    const OpenMenu menu = *view_.menu;
    view_.menu.reset();
    terminal_.redraw(false);
    const std::vector<MenuEntry> entries = entriesOf(menu);
    // The popup is already closed by now, so a bad index, a separator or a disabled entry closes
    // it without posting anything.
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return;
    const MenuEntry &entry = entries[static_cast<std::size_t>(index)];
    if (entry.separator || !entry.enabled) return;
    if (entry.closes)
        input::postClose(menu.window);
    else
        input::postMenuCommand(menu.window, entry.command);
}

// A click on a scroll bar's part, or the wheel: the list is asked to move;
// how far a line or a page is, it decides.
void TerminalInput::scroll(HWND list, Hit::Kind how, int times) {
    UINT message = WM_VSCROLL;
    WORD code = SB_LINEDOWN;
    switch (how) {
    case Hit::Kind::LineUp: code = SB_LINEUP; break;
    case Hit::Kind::LineDown: code = SB_LINEDOWN; break;
    case Hit::Kind::PageUp: code = SB_PAGEUP; break;
    case Hit::Kind::PageDown: code = SB_PAGEDOWN; break;
    case Hit::Kind::ScrollLeft: message = WM_HSCROLL, code = SB_LINELEFT; break;
    case Hit::Kind::ScrollRight: message = WM_HSCROLL, code = SB_LINERIGHT; break;
    case Hit::Kind::PageLeft: message = WM_HSCROLL, code = SB_PAGELEFT; break;
    case Hit::Kind::PageRight: message = WM_HSCROLL, code = SB_PAGERIGHT; break;
    default: return;
    }
    // One message per step: a wheel notch posts three separate line messages, whereas a click on a
    // bar part uses the default count.
    for (int i = 0; i < times; ++i) PostMessage(list, message, code, 0);
}

void TerminalInput::onKey(const KeyPress &press) {
    // An open menu takes the press before any other handling, so typing cannot reach the window
    // beneath it.
    if (view_.menu) {
        onMenuKey(press);
        return;
    }
    const HWND top = activeTopLevel();
    switch (press.kind) {
    case KeyPress::Kind::Menu:
        if (top != 0 && !menuBarItems(top).empty()) open(top, 0);
        return;
    case KeyPress::Kind::Close: closeActive(); return;
    case KeyPress::Kind::Redraw: terminal_.redraw(true); return;
    case KeyPress::Kind::Resized: terminal_.resized(); return;
    case KeyPress::Kind::Mouse:
    case KeyPress::Kind::Ignore: return;
    case KeyPress::Kind::Key: break;
    }
    // Menu shortcuts are tried before posting. An Alt combination that matches none of them still
    // goes on to the window system with its modifier.
    if (press.modifiers.alt && top != 0) {
        // Alt+Space opens the system menu; Alt with a menu's letter opens that menu.
        if (press.virtualKey == VK_SPACE && hasSystemMenu(top)) {
            open(top, OpenMenu::systemMenu);
            return;
        }
        if (const int item = barItemWithMnemonic(top, press.character); item >= 0) {
            open(top, item);
            return;
        }
    }
    input::postKey(press.virtualKey, press.character, press.modifiers);
}

void TerminalInput::onMenuKey(const KeyPress &press) {
    // A reference into view_.menu, so the arrow keys change the live selection. It dangles after a
    // reset, which is why each branch that resets does not touch it again.
    OpenMenu &menu = *view_.menu;
    const std::vector<MenuEntry> entries = entriesOf(menu);
    terminal_.redraw(false);
    switch (press.kind) {
    case KeyPress::Kind::Menu: view_.menu.reset(); return;
    case KeyPress::Kind::Close:
        view_.menu.reset();
        // Acts on the active top-level window, the same as when no menu is open.
        closeActive();
        return;
    case KeyPress::Kind::Key: break;
    default: return;
    }
    const int barItems = static_cast<int>(menuBarItems(menu.window).size());
    switch (press.virtualKey) {
    case VK_ESCAPE: view_.menu.reset(); return;
    case VK_UP: menu.selected = nextSelectable(entries, menu.selected, -1); return;
    case VK_DOWN: menu.selected = nextSelectable(entries, menu.selected, 1); return;
    case VK_LEFT:
    case VK_RIGHT:
        if (menu.barItem != OpenMenu::systemMenu && barItems > 0) {
            const int step = press.virtualKey == VK_LEFT ? -1 : 1;
            // Adding barItems before the second % keeps the index from going negative. With three
            // items, Left from 0 gives (-1 + 3) % 3 = 2, and Right from 2 gives 0. The system menu
            // has no place on the bar, so the arrows leave it alone.
            open(menu.window, ((menu.barItem + step) % barItems + barItems) % barItems);
        }
        return;
    case VK_RETURN:
    case VK_SPACE: choose(menu.selected); return;
    default: break;
    }
    // Entries of the open popup come first and need no Alt. Switching to another bar menu by
    // letter does need Alt, so a plain letter that matches no entry does nothing.
    if (const int entry = entryWithMnemonic(entries, press.character); entry >= 0) {
        choose(entry);
        return;
    }
    if (const int item = barItemWithMnemonic(menu.window, press.character); item >= 0 && press.modifiers.alt)
        open(menu.window, item);
}

void TerminalInput::onMenuClick(const Hit &hit) {
    if (hit.kind == Hit::Kind::PopupItem) {
        choose(hit.index);
        return;
    }
    // A click anywhere else closes the menu; on the bar it opens another.
    view_.menu.reset();
    terminal_.redraw(false);
    // Reachability is checked only for opening; the popup has already closed, even if the click
    // fell on a window the user cannot reach.
    if (hit.kind == Hit::Kind::MenuBarItem && userCanReach(hit.window)) open(hit.window, hit.index);
}

void TerminalInput::onMouse(const MouseEvent &mouse, const Canvas *shown) {
    // Without a canvas, or with a position outside it, there is no cell to look up.
    if (shown == nullptr || !shown->inside(mouse.col, mouse.row) || mouse.button == MouseEvent::Button::None) return;
    const Hit hit = shown->at(mouse.col, mouse.row).hit;
    // The wheel is handled before the menu check, so it scrolls a list box under the pointer and
    // leaves an open popup as it is.
    if (mouse.button != MouseEvent::Button::Left) {
        if (controlKind(hit.window) == ControlKind::ListBox && userCanReach(hit.window))
            scroll(hit.window, mouse.button == MouseEvent::Button::WheelUp ? Hit::Kind::LineUp : Hit::Kind::LineDown,
                   wheelLines);
        return;
    }
    if (view_.menu) {
        onMenuClick(hit);
        return;
    }
    // Comes after the menu branch so that a click on an unreachable window can still dismiss a
    // popup.
    if (!userCanReach(hit.window)) return;
    switch (hit.kind) {
    // The hit carries the client point for this cell, so no conversion from cells is needed here.
    case Hit::Kind::ClientPoint: input::postClickAt(hit.window, hit.x, hit.y); break;
    case Hit::Kind::MenuBarItem: open(hit.window, hit.index); break;
    case Hit::Kind::SystemMenu: open(hit.window, OpenMenu::systemMenu); break;
    default:
        if (isScroll(hit.kind)) scroll(hit.window, hit.kind);
        break;
    }
}

}  // namespace platform::terminal
