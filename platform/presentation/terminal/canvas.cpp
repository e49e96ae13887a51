/*
 * Draws into a grid of cells held in memory. Text, fills, lines and boxes all come down to put(),
 * which like picture() gets its cell from writable(), where clipping, ownership and the repair of
 * wide characters happen. The clip and the owner are state that stays set between calls, so a
 * caller sets both before it draws. Click meanings are laid on separately by mark().
 */
#include "presentation/terminal/canvas.h"

#include <algorithm>

namespace platform::terminal {

// Rectangles that don't meet give a size of 0, never a negative one: columns 0-4 against 8-11 give
// left 8, r 5, so cols 0.
CellRect CellRect::intersect(const CellRect &other) const {
    const int left = std::max(col, other.col);
    const int top = std::max(row, other.row);
    const int r = std::min(right(), other.right());
    const int b = std::min(bottom(), other.bottom());
    return CellRect{left, top, std::max(0, r - left), std::max(0, b - top)};
}

const LineSet &lineSet(bool unicode) {
    // Values go by position in LineSet, so a new field needs its character at the same place in
    // both sets.
    static constexpr LineSet boxDrawing{L'─', L'│', L'┌', L'┐', L'└', L'┘', L'░',
                                        L'█', L'▀', L'▲', L'▼', L'◄', L'►', L'…'};
    static constexpr LineSet ascii{L'-', L'|', L'+', L'+', L'+', L'+', L'.', L'#', L'"', L'^', L'v', L'<', L'>', L'>'};
    return unicode ? boxDrawing : ascii;
}

// Negative sizes become 0 before they are multiplied; cells_ and clip_ read cols_ and rows_, which
// must stay declared before them.
Canvas::Canvas(int cols, int rows, bool unicode)
    : cols_(std::max(0, cols)),
      rows_(std::max(0, rows)),
      unicode_(unicode),
      cells_(static_cast<std::size_t>(cols_) * static_cast<std::size_t>(rows_)),
      clip_{0, 0, cols_, rows_} {}

// Null outside the clip. Text, role and hit keep their old values, so the caller sets what it
// draws.
Cell *Canvas::writable(int col, int row) {
    if (!clip_.contains(col, row)) return nullptr;
    Cell &cell = cells_[index(col, row)];
    if (cell.owner != 0 && cell.owner != owner_ && ownerParent_ != 0 && cell.ownerParent == ownerParent_)
        ++overdraws_;
    // Writing over half of a wide character blanks its other half.
    if (cell.continuation && col > 0) {
        // The other half is blanked even where it lies outside the clip, and keeps its role and
        // owner.
        Cell &left = cells_[index(col - 1, row)];
        left.text = L" ";
        left.continuation = false;
    } else if (!cell.continuation && col + 1 < cols_ && cells_[index(col + 1, row)].continuation) {
        Cell &right = cells_[index(col + 1, row)];
        right.text = L" ";
        right.continuation = false;
    }
    cell.owner = owner_;
    cell.ownerParent = ownerParent_;
    cell.continuation = false;
    cell.underline = false;
    return &cell;
}

void Canvas::put(int col, int row, const Glyph &glyph, Role role, bool underline) {
    if (glyph.width == 2 && !clip_.contains(col + 1, row)) {
        // Half of it would fall outside: show that something is cut off.
        put(col, row, Glyph{L">", 1, false}, role, underline);
        return;
    }
    Cell *cell = writable(col, row);
    if (cell == nullptr) return;
    cell->text = glyph.text;
    cell->role = role;
    cell->underline = underline || glyph.mnemonic;
    if (glyph.width == 2) {
        // This second call also blanks the far half of a wide character that began in this column.
        // The continuation flag is set after it because writable() clears it.
        if (Cell *right = writable(col + 1, row)) {
            right->text.clear();
            right->role = role;
            right->continuation = true;
        }
    }
}

// The column advances past clipped glyphs too, so the result may lie beyond the clip.
int Canvas::text(int col, int row, const std::vector<Glyph> &glyphs, Role role) {
    for (const Glyph &g : glyphs) {
        put(col, row, g, role);
        col += g.width;
    }
    return col;
}

void Canvas::fill(const CellRect &rect, Role role, wchar_t c) {
    const Glyph glyph{std::wstring(1, c), 1, false};
    for (int r = rect.row; r < rect.bottom(); ++r)
        for (int k = rect.col; k < rect.right(); ++k) put(k, r, glyph, role);
}

void Canvas::horizontal(int col, int row, int length, Role role, wchar_t c) {
    fill(CellRect{col, row, length, 1}, role, c);
}

void Canvas::vertical(int col, int row, int length, Role role, wchar_t c) {
    fill(CellRect{col, row, 1, length}, role, c);
}

void Canvas::box(const CellRect &rect, Role role) {
    // At 2 by 2 the lines have length 0 and just the corners are drawn.
    if (rect.cols < 2 || rect.rows < 2) return;
    const LineSet &l = lineChars();
    horizontal(rect.col + 1, rect.row, rect.cols - 2, role, l.horizontal);
    horizontal(rect.col + 1, rect.bottom() - 1, rect.cols - 2, role, l.horizontal);
    vertical(rect.col, rect.row + 1, rect.rows - 2, role, l.vertical);
    vertical(rect.right() - 1, rect.row + 1, rect.rows - 2, role, l.vertical);
    put(rect.col, rect.row, Glyph{std::wstring(1, l.topLeft), 1, false}, role);
    put(rect.right() - 1, rect.row, Glyph{std::wstring(1, l.topRight), 1, false}, role);
    put(rect.col, rect.bottom() - 1, Glyph{std::wstring(1, l.bottomLeft), 1, false}, role);
    put(rect.right() - 1, rect.bottom() - 1, Glyph{std::wstring(1, l.bottomRight), 1, false}, role);
}

// Other drawing leaves the two colours in place, so they count only while the role is Picture.
void Canvas::picture(int col, int row, std::uint8_t top, std::uint8_t bottom, wchar_t c) {
    Cell *cell = writable(col, row);
    if (cell == nullptr) return;
    cell->text.assign(1, c);
    cell->role = Role::Picture;
    cell->foreground = top;
    cell->background = bottom;
}

void Canvas::mark(const CellRect &rect, const Hit &hit) {
    // Cells are indexed directly here, without a bounds check, so the area must be clipped first.
    const CellRect area = rect.intersect(clip_);
    for (int r = area.row; r < area.bottom(); ++r)
        for (int k = area.col; k < area.right(); ++k) cells_[index(k, r)].hit = hit;
}

std::wstring Canvas::rowText(int row) const {
    std::wstring line;
    if (row < 0 || row >= rows_) return line;
    for (int k = 0; k < cols_; ++k) line += at(k, row).text;
    return line;
}

}  // namespace platform::terminal
