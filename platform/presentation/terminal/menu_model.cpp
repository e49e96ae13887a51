/*
 * Reads menus from a window's template and answers what the terminal needs to show and navigate
 * them. An OpenMenu holds just a window and two indexes; entriesOf rebuilds the entries from these
 * at each call, so no copy of the menu has to be kept in step. The mnemonic and arrow searches
 * return indexes into those same lists. Nothing here sends a command: the caller acts on the
 * chosen entry.
 */
#include "presentation/terminal/menu_model.h"

#include "support/mnemonic.h"
#include "support/text.h"
#include "user/window_system.h"

namespace platform::terminal {

namespace {

// The result points into the menu held by the window system, so use it at once and do not store
// it. Null covers an unknown window, one without a menu, and a handle that finds no menu.
const resources::MenuTemplate *menuOf(HWND window) {
    const Window *w = windowOf(window);
    if (w == nullptr || w->menu == 0) return nullptr;
    const Menu *menu = WindowSystem::current().menus().get(w->menu);
    return menu != nullptr ? &menu->menu : nullptr;
}

bool selectable(const MenuEntry &entry) { return !entry.separator && entry.enabled; }

}  // namespace

std::vector<std::string> menuBarItems(HWND window) {
    std::vector<std::string> items;
    if (const resources::MenuTemplate *menu = menuOf(window))
        for (const resources::MenuItemTemplate &item : menu->items) items.push_back(item.text);
    return items;
}

std::vector<MenuEntry> entriesOf(const OpenMenu &open) {
    std::vector<MenuEntry> entries;
    // The system menu has no template behind it, so this comes before the lookup and works for
    // windows without a menu bar. Its command is 0 because `closes` decides what choosing it does.
    if (open.barItem == OpenMenu::systemMenu) {
        entries.push_back(MenuEntry{"&Close\tAlt+F4", 0, false, true, true});
        return entries;
    }
    const resources::MenuTemplate *menu = menuOf(open.window);
    // The sign is tested before the cast, which would turn a negative index into a huge one.
    if (menu == nullptr || open.barItem < 0 || static_cast<std::size_t>(open.barItem) >= menu->items.size())
        return entries;
    const resources::MenuItemTemplate &bar = menu->items[static_cast<std::size_t>(open.barItem)];
    const auto entryOf = [](const resources::MenuItemTemplate &item) {
        MenuEntry entry;
        entry.text = item.text;
        entry.command = item.id;
        entry.separator = (item.flags & MF_SEPARATOR) != 0 || (item.text.empty() && item.id == 0);
        // A nested popup cannot open here; it shows, but cannot be chosen.
        entry.enabled = (item.flags & (MF_GRAYED | MF_DISABLED | MF_POPUP)) == 0;
        return entry;
    };
    // A bar item without a popup opens as a list of one, itself, so the same choosing code serves
    // it.
    if ((bar.flags & MF_POPUP) == 0) {
        entries.push_back(entryOf(bar));  // a command on the bar itself
        return entries;
    }
    for (const resources::MenuItemTemplate &item : bar.items) entries.push_back(entryOf(item));
    return entries;
}

int barItemWithMnemonic(HWND window, char16_t letter) {
    // 0 is a key that types nothing, and the search covers ASCII only. Where two items share a
    // letter, the first wins.
    if (letter == 0 || letter > 0x7F) return -1;
    const char16_t wanted = foldCase(static_cast<unsigned char>(letter));
    const std::vector<std::string> items = menuBarItems(window);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (mnemonicOf(items[i]) == wanted) return static_cast<int>(i);
    return -1;
}

int entryWithMnemonic(const std::vector<MenuEntry> &entries, char16_t letter) {
    if (letter == 0 || letter > 0x7F) return -1;
    const char16_t wanted = foldCase(static_cast<unsigned char>(letter));
    // Entries that cannot be chosen are passed over, so a later enabled entry with the same letter
    // is still found.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (selectable(entries[i]) && mnemonicOf(entries[i].text) == wanted) return static_cast<int>(i);
    return -1;
}

int nextSelectable(const std::vector<MenuEntry> &entries, int from, int step) {
    const int n = static_cast<int>(entries.size());
    if (n == 0) return from;
    for (int k = 1; k <= n; ++k) {
        // The double remainder keeps the index in range when stepping back: from 0 by -1 among 3
        // entries gives -1, then 2. At k = n the search is back at `from`, which is also the
        // answer when nothing can be chosen.
        const int i = ((from + step * k) % n + n) % n;
        if (selectable(entries[static_cast<std::size_t>(i)])) return i;
    }
    return from;
}

OpenMenu openMenu(HWND window, int barItem) {
    OpenMenu open{window, barItem, 0};
    const std::vector<MenuEntry> entries = entriesOf(open);
    // If no entry can be chosen, the highlight stays on 0, so code that acts on `selected` must
    // still check the entry.
    if (!entries.empty() && !selectable(entries.front())) open.selected = nextSelectable(entries, 0, 1);
    return open;
}

}  // namespace platform::terminal
