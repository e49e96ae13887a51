// The whole screen: top-level windows placed on a desktop whose origin keeps
// every frame on screen, owned windows over their owners, then the open
// popup, then the system's notice on the last row free of the notice that
// the terminal is too small, then that one.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/control_kind.h"
#include "presentation/terminal/draw.h"
#include "presentation/terminal/draw_parts.h"
#include "user/window_system.h"
#include "user/window_tree.h"

namespace platform::terminal {

namespace {

int ownerDepth(const Window &w) {
    int depth = 0;
    for (const Window *o = windowOf(w.owner); o != nullptr && depth < 64; o = windowOf(o->owner)) ++depth;
    return depth;
}

// Visible top-level windows, owners before the windows they own.
std::vector<HWND> visibleTopLevels() {
    std::vector<std::pair<int, HWND>> found;
    WindowSystem::current().forEachWindow([&](HWND handle, const Window &w) {
        if (!w.isChild() && w.isVisible() && !w.destroying) found.emplace_back(ownerDepth(w), handle);
    });
    std::stable_sort(found.begin(), found.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<HWND> tops;
    for (const auto &entry : found) tops.push_back(entry.second);
    return tops;
}

bool isGroupBox(const Window &w) { return controlKind(w.handle) == ControlKind::GroupBox; }

void drawChild(Painter &painter, const Window &child, Origin origin) {
    painter.canvas.setOwner(child.handle, child.parent);
    switch (controlKind(child.handle)) {
    case ControlKind::ListBox: drawListBox(painter, child, origin); break;
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton:
    case ControlKind::GroupBox: drawButton(painter, child, origin); break;
    case ControlKind::StaticText:
    case ControlKind::StaticIcon: drawStatic(painter, child, origin); break;
    case ControlKind::Other: break;
    }
}

std::optional<CellRect> oneLineOf(const Window &child, bool unicode) {
    switch (controlKind(child.handle)) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton:
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: return buttonLine(child, unicode);
    case ControlKind::StaticText: return staticLine(child, unicode);
    default: return std::nullopt;
    }
}

// Text in the system font is wider here than the template's font made room
// for: a one-line control whose text would reach the next one on its row,
// leaving no blank between, pushes that one (and so what follows it) right
// to two blanks after the text.  Controls already apart stay in their
// columns, under and over what they line up with.
std::map<HWND, int> pushesOf(const std::vector<const Window *> &children, bool unicode) {
    struct Line {
        HWND handle;
        CellRect cells;
    };
    std::vector<Line> lines;
    for (const Window *child : children)
        if (const std::optional<CellRect> cells = oneLineOf(*child, unicode)) lines.push_back(Line{child->handle, *cells});
    std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) {
        return a.cells.row != b.cells.row ? a.cells.row < b.cells.row : a.cells.col < b.cells.col;
    });
    std::map<HWND, int> pushes;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const Line &before = lines[i - 1];
        Line &line = lines[i];
        if (line.cells.row != before.cells.row || before.cells.empty()) continue;
        const int end = before.cells.right();
        if (line.cells.col > end) continue;
        const int push = end + 2 - line.cells.col;
        line.cells.col += push;
        pushes[line.handle] = push;
    }
    return pushes;
}

void drawChildren(Painter &painter, const Window &parent, Origin origin, const CellRect &clip) {
    std::vector<const Window *> children;
    for (HWND handle : parent.children)
        if (const Window *c = windowOf(handle); c != nullptr && c->isVisible()) children.push_back(c);
    // Group boxes are frames behind the controls they hold.
    std::stable_partition(children.begin(), children.end(), [](const Window *c) { return isGroupBox(*c); });
    const std::map<HWND, int> pushes = pushesOf(children, painter.canvas.unicode());
    for (const Window *child : children) {
        painter.canvas.setClip(clip);
        const auto push = pushes.find(child->handle);
        drawChild(painter, *child, Origin{origin.col + (push != pushes.end() ? push->second : 0), origin.row});
        if (!child->children.empty()) {
            const CellRect cells = cellsOf(child->rect);
            const CellRect inner{origin.col + cells.col, origin.row + cells.row, cells.cols, cells.rows};
            drawChildren(painter, *child, Origin{inner.col, inner.row}, inner.intersect(clip));
        }
    }
    painter.canvas.resetClip();
}

// The notice's lines: the longest wording that fits on one row, else
// "Needs" and the size on rows of their own, else the size alone, in
// pieces if it must be; never a part of it cut off.
std::vector<std::string> noticeLines(int cols, int rows, const std::string &needed, const std::string &has) {
    for (const std::string &wording : {"Make the terminal at least " + needed + " (it is " + has + ")",
                                       "Make the terminal at least " + needed, "Needs " + needed})
        if (static_cast<int>(wording.size()) <= cols) return {wording};
    const std::string word = "Needs";
    const auto width = static_cast<std::size_t>(std::max(1, cols));
    if (std::max(word.size(), needed.size()) <= width && rows >= 2) return {word, needed};
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < needed.size(); at += width) lines.push_back(needed.substr(at, width));
    return lines;
}

std::vector<std::string> tooSmallLines(const Canvas &canvas, int neededCols, int neededRows) {
    const std::string needed = std::to_string(neededCols) + "x" + std::to_string(neededRows);
    const std::string has = std::to_string(canvas.cols()) + "x" + std::to_string(canvas.rows());
    return noticeLines(canvas.cols(), canvas.rows(), needed, has);
}

// A notice's row: the system's own, over whatever the windows drew there,
// and no click on it reaches them.
void clearNoticeRow(Canvas &canvas, int row) {
    canvas.setOwner(0, 0);
    canvas.fill(CellRect{0, row, canvas.cols(), 1}, Role::Notice);
    canvas.mark(CellRect{0, row, canvas.cols(), 1}, Hit{});
}

void drawTooSmall(Canvas &canvas, const std::vector<std::string> &lines) {
    const int first = std::max(0, canvas.rows() - static_cast<int>(lines.size()));
    for (int row = first; row < canvas.rows(); ++row) {
        clearNoticeRow(canvas, row);
        canvas.text(0, row, glyphsOf(lines[static_cast<std::size_t>(row - first)], plainText(canvas.unicode())),
                    Role::Notice);
    }
}

// The glyphs that fit in `cols` cells; a text cut short ends in the cut
// mark, and a wide character is never halved.
std::vector<Glyph> cutTo(std::vector<Glyph> glyphs, int cols, wchar_t mark) {
    if (widthOf(glyphs) <= cols) return glyphs;
    std::vector<Glyph> kept;
    int width = 0;
    for (Glyph &glyph : glyphs) {
        if (width + glyph.width > cols - 1) break;
        width += glyph.width;
        kept.push_back(std::move(glyph));
    }
    if (cols > 0) kept.push_back(Glyph{std::wstring(1, mark), 1, false});
    return kept;
}

// The system's notice, on one row: text the platform hands over, shown by
// the same rule as every other text.
void drawSystemNotice(Canvas &canvas, const std::string &text, int row) {
    clearNoticeRow(canvas, row);
    const std::vector<Glyph> glyphs = glyphsOf(text, plainText(canvas.unicode()));
    canvas.text(0, row, cutTo(glyphs, canvas.cols(), canvas.lineChars().cut), Role::Notice);
}

}  // namespace

Screen drawScreen(int cols, int rows, ViewState &view) {
    const std::vector<HWND> tops = visibleTopLevels();
    int minCol = 0, minRow = 0;
    for (HWND handle : tops) {
        const FrameLayout layout = frameOf(*windowOf(handle), 0, 0);
        minCol = std::min(minCol, layout.outer.col);
        minRow = std::min(minRow, layout.outer.row);
    }
    const Origin desktop{-minCol, -minRow};

    Screen screen{Canvas(cols, rows, view.unicode), 0, 0};
    Painter painter{screen.canvas, view, GetFocus()};
    const HWND active = WindowSystem::current().activeWindow();
    std::optional<FrameLayout> menuOwnerLayout;
    for (HWND handle : tops) {
        const Window &w = *windowOf(handle);
        const FrameLayout layout = frameOf(w, desktop.col, desktop.row);
        screen.neededCols = std::max(screen.neededCols, layout.outer.right());
        screen.neededRows = std::max(screen.neededRows, layout.outer.bottom());
        painter.canvas.setOwner(handle, 0);
        drawFrame(painter, w, layout, handle == active && w.isEnabled());
        drawChildren(painter, w, Origin{layout.client.col, layout.client.row}, layout.client);
        if (view.menu && view.menu->window == handle) menuOwnerLayout = layout;
    }
    if (view.menu && menuOwnerLayout) {
        painter.canvas.setOwner(0, 0);
        drawPopup(painter, *view.menu, *menuOwnerLayout);
    } else {
        view.menu.reset();  // its window went away or was hidden
    }
    // The too-small notice takes the last rows; the system's notice the row
    // above them, or the last row: below the windows when the screen has a
    // row to spare, over their last row when not.
    std::vector<std::string> tooSmall;
    if (cols < screen.neededCols || rows < screen.neededRows)
        tooSmall = tooSmallLines(screen.canvas, screen.neededCols, screen.neededRows);
    const std::string &notice = WindowSystem::current().notice();
    const int noticeRow = rows - 1 - static_cast<int>(tooSmall.size());
    if (!notice.empty() && noticeRow >= 0) drawSystemNotice(screen.canvas, notice, noticeRow);
    if (!tooSmall.empty()) drawTooSmall(screen.canvas, tooSmall);
    return screen;
}

}  // namespace platform::terminal
