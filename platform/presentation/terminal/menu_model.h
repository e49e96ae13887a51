// The menus as the terminal shows them: the menu bar of a window (from its
// menu template) and the popup that is open, if any.  Which popup is open
// and which item is highlighted is the presentation's own state; choosing an
// item posts the command.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace platform::terminal {

struct MenuEntry {
    std::string text;  // '&' marks the mnemonic; after a tab, the shortcut
    WORD command = 0;
    bool separator = false;
    bool enabled = true;
    bool closes = false;  // the system menu's Close
};

struct OpenMenu {
    static constexpr int systemMenu = -1;

    HWND window = 0;
    int barItem = systemMenu;  // index in the menu bar, or systemMenu
    int selected = 0;          // index in entries()
};

// The texts of the menu bar of `window`; empty without one.
std::vector<std::string> menuBarItems(HWND window);
// The entries of the open popup.
std::vector<MenuEntry> entriesOf(const OpenMenu &menu);

// The bar item whose mnemonic is `letter` (case folded), or -1.
int barItemWithMnemonic(HWND window, char16_t letter);
int entryWithMnemonic(const std::vector<MenuEntry> &entries, char16_t letter);

// The next entry that can be chosen after (or before) `from`, wrapping.
int nextSelectable(const std::vector<MenuEntry> &entries, int from, int step);

// Opens a popup with its first choosable entry highlighted.
OpenMenu openMenu(HWND window, int barItem);

}  // namespace platform::terminal
