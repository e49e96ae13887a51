// Buttons by kind: a push button is a face of its width with the text in
// the middle, a check box "[x] text", a radio button "(*) text", a group box
// a frame with its title in the top line.
#include <algorithm>
#include <string>

#include "controls/button.h"
#include "controls/control_kind.h"
#include "presentation/terminal/draw_parts.h"

namespace platform::terminal {

namespace {

// Each cell gets its own mark because each stands for a different client point. Taking `origin`
// off again gives pointFor the cell relative to the parent, the same terms as `button.rect`, so a
// button pushed right on its row still reports points as if it stood in its own place.
void markClicks(Canvas &canvas, const Window &button, const CellRect &cells, Origin origin) {
    for (int col = cells.col; col < cells.right(); ++col) {
        const PixelPoint at = pointFor(col - origin.col, cells.row - origin.row, button.rect);
        canvas.mark(CellRect{col, cells.row, 1, 1}, Hit{Hit::Kind::ClientPoint, button.handle, at.x, at.y});
    }
}

// A push button's face: its width, or its text with a blank each side, centred on it.
CellRect faceOf(const Window &button, const std::vector<Glyph> &text) {
    // A text of 6 cells on a button 5 columns wide gives a face of 8, so the face can be wider
    // than the control.
    const int width = std::max(cellsOf(button.rect).cols, widthOf(text) + 2);
    // Centred in pixels before turning to a column, so a face wider than the control runs over on
    // both sides. The result is relative to the parent; drawPushButton adds the origin, buttonLine
    // does not.
    return CellRect{columnAt(button.rect.x + button.rect.width / 2 - width * cellWidth / 2), textRowOf(button.rect),
                    width, 1};
}

std::string checkMark(const ButtonView &button, bool radio) {
    static constexpr const char *marks[] = {" ", "x", "-"};
    const WORD check = button.check();
    // A radio button shows its star for any state but zero. For a check box the state is the index
    // into `marks`, held to the last entry so that a larger value cannot read past it.
    const std::string mark = radio ? (check ? "*" : " ") : marks[std::min<WORD>(check, BST_INDETERMINATE)];
    return radio ? "(" + mark + ") " : "[" + mark + "] ";
}

void drawPushButton(Painter &painter, const Window &button, const ButtonView &view, Origin origin) {
    Canvas &canvas = painter.canvas;
    const std::vector<Glyph> text = glyphsOf(button.text, labelText(canvas.unicode()));
    CellRect face = faceOf(button, text);
    face.col += origin.col;
    face.row += origin.row;
    const int width = face.cols;
    // The first match wins: a disabled button never looks pushed or focused, and a pushed one
    // hides its focus.
    const Role role = !button.isEnabled()                ? Role::Disabled
                      : view.pushed()                    ? Role::ButtonPushed
                      : painter.focus == button.handle   ? Role::ButtonFocused
                                                         : Role::Button;
    canvas.fill(face, role);
    // The face is at least two cells wider than the text, so a blank stays on each side; an odd
    // spare cell goes right: 9 less 4 leaves 2 before and 3 after.
    canvas.text(face.col + (width - widthOf(text)) / 2, face.row, text, role);
    markClicks(canvas, button, face, origin);
}

void drawCheck(Painter &painter, const Window &button, const ButtonView &view, Origin origin, bool radio) {
    Canvas &canvas = painter.canvas;
    const bool unicode = canvas.unicode();
    // Mark and text are kept apart so that focus colours only the text, and the button's label
    // options do not touch the mark.
    const std::vector<Glyph> boxGlyphs = glyphsOf(checkMark(view, radio), plainText(unicode));
    const std::vector<Glyph> text = glyphsOf(button.text, labelText(unicode));
    const int col = origin.col + columnAt(button.rect.x);
    const int row = origin.row + textRowOf(button.rect);
    const Role textRole = !button.isEnabled()              ? Role::Disabled
                          : painter.focus == button.handle ? Role::Focused
                                                           : Role::Window;
    const int after = canvas.text(col, row, boxGlyphs, button.isEnabled() ? Role::Window : Role::Disabled);
    const int end = canvas.text(after, row, text, textRole);
    // Clicks count over the text or the control's width, whichever reaches further: from column 4,
    // text ending at 20 with a control of 10 columns gives 16 cells.
    markClicks(canvas, button, CellRect{col, row, std::max(end, col + cellsOf(button.rect).cols) - col, 1}, origin);
}

void drawGroupBox(Painter &painter, const Window &group, Origin origin) {
    Canvas &canvas = painter.canvas;
    const CellRect cells = cellsOf(group.rect);
    const GroupRows rows = groupRowsOf(group.rect, cellHeight);
    // `rows.bottom` is the frame's last row, not the one after it, hence the 1: rows 2 to 6 make
    // 5.
    const CellRect frame{origin.col + cells.col, origin.row + rows.top, cells.cols, rows.bottom - rows.top + 1};
    canvas.box(frame, Role::Frame);
    const std::vector<Glyph> title = glyphsOf(group.text, labelText(canvas.unicode()));
    // Four columns are the least that hold two corners, the leading blank and one cell of title.
    if (title.empty() || frame.cols < 4) return;
    const CellRect saved = canvas.clip();
    // Keeps a long title off the corners, and within the clip the caller had set.
    canvas.setClip(CellRect{frame.col + 1, frame.row, frame.cols - 2, 1}.intersect(saved));
    const int end = canvas.text(frame.col + 2, frame.row, title, Role::Window);
    canvas.put(frame.col + 1, frame.row, Glyph{L" ", 1, false}, Role::Window);
    canvas.put(end, frame.row, Glyph{L" ", 1, false}, Role::Window);
    canvas.setClip(saved);
}

}  // namespace

// pushesOf moves neighbours by these cells, so they must be measured with the same helpers as the
// drawing, or controls would overlap or shift needlessly. A check box counts only its mark and
// text here, not its full control width.
std::optional<CellRect> buttonLine(const Window &button, bool unicode) {
    const std::optional<ButtonView> view = ButtonView::of(button.handle);
    if (!view) return std::nullopt;
    const std::vector<Glyph> text = glyphsOf(button.text, labelText(unicode));
    const ControlKind kind = view->kind();
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: return faceOf(button, text);
    case ControlKind::CheckBox:
    case ControlKind::RadioButton: {
        const bool radio = kind == ControlKind::RadioButton;
        const int width = widthOf(glyphsOf(checkMark(*view, radio), plainText(unicode))) + widthOf(text);
        return CellRect{columnAt(button.rect.x), textRowOf(button.rect), width, 1};
    }
    // With no line to give, a group box is never pushed aside and pushes nothing.
    default: return std::nullopt;
    }
}

void drawButton(Painter &painter, const Window &button, Origin origin) {
    const std::optional<ButtonView> view = ButtonView::of(button.handle);
    if (!view) return;
    switch (view->kind()) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: drawPushButton(painter, button, *view, origin); break;
    case ControlKind::CheckBox: drawCheck(painter, button, *view, origin, false); break;
    case ControlKind::RadioButton: drawCheck(painter, button, *view, origin, true); break;
    case ControlKind::GroupBox: drawGroupBox(painter, button, origin); break;
    default: break;
    }
}

}  // namespace platform::terminal
