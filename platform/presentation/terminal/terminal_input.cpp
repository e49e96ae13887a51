// What the user's keys and clicks do.  Most become the platform's posted
// input (user/input.h), where the dialog keyboard interface and the
// controls take them; the menus and sideways scrolling happen here.
#include <algorithm>

#include "controls/control_kind.h"
#include "controls/listbox.h"
#include "presentation/terminal/terminal_presentation.h"
#include "user/input.h"
#include "user/reachable.h"
#include "user/window_system.h"
#include "user/window_tree.h"

namespace platform::terminal {

namespace {

constexpr int wheelLines = 3;

// The top-level window that takes the user's keys, if it can now.
HWND activeTopLevel() {
    const HWND top = topLevelOf(WindowSystem::current().activeWindow());
    return userCanReach(top) ? top : 0;
}

bool hasSystemMenu(HWND window) {
    const Window *w = windowOf(window);
    return w != nullptr && (w->style & WS_SYSMENU) != 0;
}

bool isScroll(Hit::Kind kind) { return kind >= Hit::Kind::LineUp && kind <= Hit::Kind::PageRight; }

}  // namespace

void TerminalPresentation::open(HWND window, int barItem) {
    view_.menu = openMenu(window, barItem);
    stale_ = true;
}

void TerminalPresentation::closeActive() {
    const HWND top = activeTopLevel();
    if (top != 0 && hasSystemMenu(top))
        input::postClose(top);
    else
        screen_->beep();  // a window without a system menu closes only its own way
}

void TerminalPresentation::choose(int index) {
    const OpenMenu menu = *view_.menu;
    view_.menu.reset();
    stale_ = true;
    const std::vector<MenuEntry> entries = entriesOf(menu);
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) return;
    const MenuEntry &entry = entries[static_cast<std::size_t>(index)];
    if (entry.separator || !entry.enabled) return;
    if (entry.closes)
        input::postClose(menu.window);
    else
        input::postMenuCommand(menu.window, entry.command);
}

void TerminalPresentation::scroll(HWND list, Hit::Kind how, int times) {
    const ListBoxState *state = listBoxState(list);
    if (state == nullptr) return;
    const int rows = visibleRows(list);
    const int page = std::max(1, rows - 1);
    const int pageAcross = std::max(1, listTextColumns(list) - 1);
    int top = state->topIndex;
    int &across = view_.sideways[list];
    for (int i = 0; i < times; ++i) {
        switch (how) {
        case Hit::Kind::LineUp: --top; break;
        case Hit::Kind::LineDown: ++top; break;
        case Hit::Kind::PageUp: top -= page; break;
        case Hit::Kind::PageDown: top += page; break;
        case Hit::Kind::ScrollLeft: --across; break;
        case Hit::Kind::ScrollRight: ++across; break;
        case Hit::Kind::PageLeft: across -= pageAcross; break;
        case Hit::Kind::PageRight: across += pageAcross; break;
        default: break;
        }
    }
    across = std::clamp(across, 0, maxSideways(list, view_));
    top = std::clamp(top, 0, std::max(0, state->items.size() - rows));
    if (top != state->topIndex) PostMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    stale_ = true;
}

void TerminalPresentation::onKey(const KeyPress &press) {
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
    case KeyPress::Kind::Redraw: stale_ = repaintAll_ = true; return;
    case KeyPress::Kind::Resized:
        shown_.reset();
        screen_->resize();
        stale_ = repaintAll_ = true;
        return;
    case KeyPress::Kind::Mouse:
    case KeyPress::Kind::Ignore: return;
    case KeyPress::Kind::Key: break;
    }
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
    const HWND focus = GetFocus();
    if ((press.virtualKey == VK_LEFT || press.virtualKey == VK_RIGHT) && !press.modifiers.alt &&
        controlKind(focus) == ControlKind::ListBox && maxSideways(focus, view_) > 0) {
        scroll(focus, press.virtualKey == VK_LEFT ? Hit::Kind::ScrollLeft : Hit::Kind::ScrollRight);
        return;
    }
    input::postKey(press.virtualKey, press.character, press.modifiers);
}

void TerminalPresentation::onMenuKey(const KeyPress &press) {
    OpenMenu &menu = *view_.menu;
    const std::vector<MenuEntry> entries = entriesOf(menu);
    stale_ = true;
    switch (press.kind) {
    case KeyPress::Kind::Menu: view_.menu.reset(); return;
    case KeyPress::Kind::Close:
        view_.menu.reset();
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
            open(menu.window, ((menu.barItem + step) % barItems + barItems) % barItems);
        }
        return;
    case VK_RETURN:
    case VK_SPACE: choose(menu.selected); return;
    default: break;
    }
    if (const int entry = entryWithMnemonic(entries, press.character); entry >= 0) {
        choose(entry);
        return;
    }
    if (const int item = barItemWithMnemonic(menu.window, press.character); item >= 0 && press.modifiers.alt)
        open(menu.window, item);
}

void TerminalPresentation::onMenuClick(const Hit &hit) {
    if (hit.kind == Hit::Kind::PopupItem) {
        choose(hit.index);
        return;
    }
    // A click anywhere else closes the menu; on the bar it opens another.
    view_.menu.reset();
    stale_ = true;
    if (hit.kind == Hit::Kind::MenuBarItem && userCanReach(hit.window)) open(hit.window, hit.index);
}

void TerminalPresentation::onMouse(const MouseEvent &mouse) {
    if (!shown_ || !shown_->inside(mouse.col, mouse.row) || mouse.button == MouseEvent::Button::None) return;
    const Hit hit = shown_->at(mouse.col, mouse.row).hit;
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
    if (!userCanReach(hit.window)) return;
    switch (hit.kind) {
    case Hit::Kind::ClientPoint: input::postClickAt(hit.window, hit.x, hit.y); break;
    case Hit::Kind::MenuBarItem: open(hit.window, hit.index); break;
    case Hit::Kind::SystemMenu: open(hit.window, OpenMenu::systemMenu); break;
    default:
        if (isScroll(hit.kind)) scroll(hit.window, hit.kind);
        break;
    }
}

}  // namespace platform::terminal
