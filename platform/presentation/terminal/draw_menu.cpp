// The open popup: under its menu bar item, or under the system menu box.
#include <algorithm>

#include "presentation/terminal/draw_parts.h"
#include "user/window_system.h"

namespace platform::terminal {

namespace {

// Measures the entries of the open menu, sizes a box to the widest label and shortcut, and paints
// it over the windows with one row per entry. textOf splits an entry at its first tab into the two
// columns. The texts stay parallel to the entries, separators included, so one index serves the
// row, the text and the Hit.
struct EntryText {
    std::vector<Glyph> label, shortcut;
};

EntryText textOf(const MenuEntry &entry, bool unicode) {
    const std::size_t tab = entry.text.find('\t');
    EntryText text;
    text.label = glyphsOf(entry.text.substr(0, tab), labelText(unicode));
    if (tab != std::string::npos) text.shortcut = glyphsOf(entry.text.substr(tab + 1), plainText(unicode));
    return text;
}

}  // namespace

void drawPopup(Painter &painter, const OpenMenu &menu, const FrameLayout &layout) {
    const Window *window = windowOf(menu.window);
    if (window == nullptr) return;
    Canvas &canvas = painter.canvas;
    const bool unicode = canvas.unicode();
    const std::vector<MenuEntry> entries = entriesOf(menu);
    std::vector<EntryText> texts;
    int labelWidth = 0, shortcutWidth = 0;
    for (const MenuEntry &entry : entries) {
        texts.push_back(textOf(entry, unicode));
        labelWidth = std::max(labelWidth, widthOf(texts.back().label));
        shortcutWidth = std::max(shortcutWidth, widthOf(texts.back().shortcut));
    }
    // One blank at each side, and three between the columns if there are shortcuts: labels of 4
    // and shortcuts of 6 give 4 + 9 + 2 = 15, with the label at col + 2 and the shortcut at col +
    // 9.
    const int inner = labelWidth + (shortcutWidth > 0 ? shortcutWidth + 3 : 0) + 2;
    const bool system = menu.barItem == OpenMenu::systemMenu;
    // One column left of the item, so that inside the border the labels line up with the item's
    // text.
    const int col = system ? layout.outer.col : menuBarColumn(*window, layout, menu.barItem, unicode) - 1;
    const int row = system ? layout.captionRow + 1 : layout.menuRow + 1;
    const CellRect box{col, row, inner + 2, static_cast<int>(entries.size()) + 2};

    // The popup may reach outside its window, so no earlier clip may cut it.
    canvas.resetClip();
    canvas.fill(box, Role::Popup);
    canvas.box(box, Role::Popup);
    canvas.mark(box, Hit{});  // a click on the popup's frame chooses nothing
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int r = row + 1 + static_cast<int>(i);
        if (entries[i].separator) {
            canvas.horizontal(col + 1, r, inner, Role::Popup, canvas.lineChars().horizontal);
            continue;
        }
        const bool selected = static_cast<int>(i) == menu.selected;
        const Role role = !entries[i].enabled ? Role::Disabled : selected ? Role::MenuSelected : Role::Popup;
        canvas.fill(CellRect{col + 1, r, inner, 1}, role);
        canvas.text(col + 2, r, texts[i].label, role);
        canvas.text(col + 1 + inner - 1 - widthOf(texts[i].shortcut), r, texts[i].shortcut, role);
        // Marked after the whole box, so that an entry's row replaces the empty Hit; separators
        // keep it.
        canvas.mark(CellRect{col + 1, r, inner, 1}, Hit{Hit::Kind::PopupItem, menu.window, 0, 0, static_cast<int>(i)});
    }
}

}  // namespace platform::terminal
