// A screen of character cells drawn in memory: what each cell shows, in
// which role, which window drew it and what a click on it means.  The
// drawing code writes here; the terminal output copies it to the screen,
// and the mouse reads the clicks back from it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "presentation/terminal/cell_text.h"

namespace platform::terminal {

// What a cell is part of; the output picks attributes and colours by role.
enum class Role : std::uint8_t {
    Desktop,
    Window,
    Frame,
    CaptionActive,
    CaptionInactive,
    MenuBar,
    MenuSelected,
    Popup,
    Button,
    ButtonFocused,
    ButtonPushed,
    Focused,       // the label of a check box that has the focus
    FocusedFrame,  // the frame of a list that has the focus
    Selection,
    SelectionFocused,
    ScrollBar,
    Thumb,
    Disabled,
    Picture,  // a half-block pixel pair of an icon, in its own colours
    Notice,
};

// What a click on a cell does.
struct Hit {
    enum class Kind : std::uint8_t {
        None,
        ClientPoint,  // button down and up at client pixel (x, y) of `window`
        LineUp,       // the list `window` scrolls by a line, a page, or sideways
        LineDown,
        PageUp,
        PageDown,
        ScrollLeft,
        ScrollRight,
        PageLeft,
        PageRight,
        MenuBarItem,  // item `index` of the menu bar of `window`
        SystemMenu,   // the system menu box of `window`
        PopupItem,    // item `index` of the open popup
    };
    Kind kind = Kind::None;
    HWND window = 0;
    int x = 0, y = 0;
    int index = 0;
};

struct CellRect {
    int col = 0, row = 0, cols = 0, rows = 0;

    int right() const { return col + cols; }   // one past the last column
    int bottom() const { return row + rows; }  // one past the last row
    bool empty() const { return cols <= 0 || rows <= 0; }
    bool contains(int c, int r) const { return c >= col && r >= row && c < right() && r < bottom(); }
    CellRect intersect(const CellRect &other) const;
    bool operator==(const CellRect &) const = default;
};

struct Cell {
    std::wstring text = L" ";
    Role role = Role::Desktop;
    bool underline = false;
    bool continuation = false;  // the right half of a wide character
    std::uint8_t foreground = 0, background = 0;  // for Role::Picture: 0-7, 8 for none
    HWND owner = 0;        // the window that drew it
    HWND ownerParent = 0;  // that window's parent, to tell sibling controls apart
    Hit hit;
};

// Line characters for the frames, and the mark after a text cut short;
// ASCII stand-ins when the terminal lacks UTF-8.
struct LineSet {
    wchar_t horizontal, vertical, topLeft, topRight, bottomLeft, bottomRight;
    wchar_t shade, block, upper, arrowUp, arrowDown, arrowLeft, arrowRight;
    wchar_t cut;
};
const LineSet &lineSet(bool unicode);

class Canvas {
public:
    Canvas(int cols, int rows, bool unicode = true);

    int cols() const { return cols_; }
    int rows() const { return rows_; }
    const Cell &at(int col, int row) const { return cells_[index(col, row)]; }
    bool inside(int col, int row) const { return col >= 0 && row >= 0 && col < cols_ && row < rows_; }
    bool unicode() const { return unicode_; }

    // Drawing is clipped to this rectangle (and to the canvas).
    void setClip(const CellRect &clip) { clip_ = clip.intersect(CellRect{0, 0, cols_, rows_}); }
    const CellRect &clip() const { return clip_; }
    void resetClip() { clip_ = CellRect{0, 0, cols_, rows_}; }

    // Cells drawn from now on belong to `window`, a child of `parent` (0 for
    // a top-level window).
    void setOwner(HWND window, HWND parent) { owner_ = window, ownerParent_ = parent; }

    void put(int col, int row, const Glyph &glyph, Role role, bool underline = false);
    // Draws glyphs from `col` on; returns the column after the last.
    int text(int col, int row, const std::vector<Glyph> &glyphs, Role role);
    void fill(const CellRect &rect, Role role, wchar_t c = L' ');
    void horizontal(int col, int row, int length, Role role, wchar_t c);
    void vertical(int col, int row, int length, Role role, wchar_t c);
    void box(const CellRect &rect, Role role);
    const LineSet &lineChars() const { return lineSet(unicode_); }
    void picture(int col, int row, std::uint8_t top, std::uint8_t bottom, wchar_t c);

    // What a click on the cells does (clipped like drawing).
    void mark(const CellRect &rect, const Hit &hit);

    // The text of a row, wide characters once each, for tests and notices.
    std::wstring rowText(int row) const;
    // How often a control drew over a cell that a sibling had drawn.
    std::size_t overdraws() const { return overdraws_; }

private:
    std::size_t index(int col, int row) const { return static_cast<std::size_t>(row) * cols_ + col; }
    Cell *writable(int col, int row);

    int cols_, rows_;
    bool unicode_;
    std::vector<Cell> cells_;
    CellRect clip_;
    HWND owner_ = 0;
    HWND ownerParent_ = 0;
    std::size_t overdraws_ = 0;
};


}  // namespace platform::terminal
