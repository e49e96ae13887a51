// A top-level window's frame: the border, the caption in its top line with
// the system menu box, and the menu bar under it.
#include "presentation/terminal/draw_parts.h"
#include "user/window_system.h"

namespace platform::terminal {

namespace {

// Paints a window's fixed parts at the cells a FrameLayout gives, back to front: background,
// border, caption bar, then the menu bar if the layout has a row for it. Cells that react to
// clicks are marked with a Hit as they are painted. menuBarColumn places the items for both
// drawMenuBar and drawPopup, so an open popup stays under its item. The clips set for the title
// and the menu bar are put back afterwards.
constexpr int systemBoxWidth = 3;

std::vector<Glyph> systemBox(bool unicode) {
    return glyphsOf(unicode ? "[\u2500]" : "[-]", plainText(unicode));
}

}  // namespace

// Items must be measured with the options they are drawn with: menuBarColumn and drawMenuBar both
// take labelText, which keeps their columns in step.
TextOptions labelText(bool unicode) { return TextOptions{unicode, true, false}; }
TextOptions plainText(bool unicode) { return TextOptions{unicode, false, false}; }

int menuBarColumn(const Window &window, const FrameLayout &layout, int item, bool unicode) {
    int col = layout.outer.col + 1;
    const std::vector<std::string> items = menuBarItems(window.handle);
    // Each earlier item takes its label and two blanks: labels of 4 and 6 cells put the third item
    // 6 + 8 = 14 cells after the first. An index past the end gives the column after the last
    // item.
    for (int i = 0; i < item && static_cast<std::size_t>(i) < items.size(); ++i)
        col += widthOf(glyphsOf(items[static_cast<std::size_t>(i)], labelText(unicode))) + 2;
    return col;
}

void drawFrame(Painter &painter, const Window &window, const FrameLayout &layout, bool active) {
    Canvas &canvas = painter.canvas;
    const bool unicode = canvas.unicode();
    canvas.fill(layout.outer, Role::Window);
    if (!(layout.outer == layout.client) && layout.outer.cols >= 2) {
        canvas.box(layout.outer, Role::Frame);
        if (layout.captionRow >= 0 && layout.outer.cols > 2) {
            const int first = layout.outer.col + 1;
            const int width = layout.outer.cols - 2;
            const Role role = active ? Role::CaptionActive : Role::CaptionInactive;
            canvas.fill(CellRect{first, layout.captionRow, width, 1}, role);
            int titleFirst = first, titleWidth = width;
            if ((window.style & WS_SYSMENU) && width > systemBoxWidth) {
                canvas.text(first, layout.captionRow, systemBox(unicode), role);
                canvas.mark(CellRect{first, layout.captionRow, systemBoxWidth, 1},
                            Hit{Hit::Kind::SystemMenu, window.handle, 0, 0, OpenMenu::systemMenu});
                titleFirst += systemBoxWidth;
                titleWidth -= systemBoxWidth * 2;  // centred on the whole bar
            }
            const std::vector<Glyph> title = glyphsOf(window.text, plainText(unicode));
            // On a 20-cell bar from column 1 with a system box, titleFirst is 4 and titleWidth 14,
            // so a 6-cell title starts at 8. A title that is too wide starts at titleFirst.
            const int at = titleFirst + std::max(0, (titleWidth - widthOf(title)) / 2);
            const CellRect saved = canvas.clip();
            // The clip runs up to the right border, not just titleWidth, so a long title can use
            // the cells held back for centring.
            canvas.setClip(CellRect{titleFirst, layout.captionRow, layout.outer.right() - 1 - titleFirst, 1});
            canvas.text(at, layout.captionRow, title, role);
            canvas.setClip(saved);
        }
    }
    if (layout.menuRow >= 0) drawMenuBar(painter, window, layout);
}

void drawMenuBar(Painter &painter, const Window &window, const FrameLayout &layout) {
    Canvas &canvas = painter.canvas;
    const bool unicode = canvas.unicode();
    const int first = layout.client.col;
    canvas.fill(CellRect{first, layout.menuRow, layout.client.cols, 1}, Role::MenuBar);
    const CellRect saved = canvas.clip();
    canvas.setClip(CellRect{first, layout.menuRow, layout.client.cols, 1});
    const std::vector<std::string> items = menuBarItems(window.handle);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int index = static_cast<int>(i);
        const std::vector<Glyph> text = glyphsOf(items[i], labelText(unicode));
        const int col = menuBarColumn(window, layout, index, unicode);
        const bool open = painter.view.menu && painter.view.menu->window == window.handle &&
                          painter.view.menu->barItem == index;
        const Role role = open ? Role::MenuSelected : Role::MenuBar;
        const int width = widthOf(text) + 2;
        // The fill and the Hit take in the blank on each side of the label, the two cells
        // menuBarColumn allows for.
        canvas.fill(CellRect{col, layout.menuRow, width, 1}, role);
        canvas.text(col + 1, layout.menuRow, text, role);
        canvas.mark(CellRect{col, layout.menuRow, width, 1},
                    Hit{Hit::Kind::MenuBarItem, window.handle, 0, 0, index});
    }
    canvas.setClip(saved);
}

}  // namespace platform::terminal
