// Statics: text, left, centred or right, broken into lines at line breaks
// and at blanks where a line is wider than the control; an icon as pairs of
// half-block pixels in the nearest of the terminal's eight colours.
#include <algorithm>
#include <array>
#include <cstdint>

#include "controls/control_kind.h"
#include "controls/static.h"
#include "presentation/terminal/draw_parts.h"
#include "user/window_system.h"

namespace platform::terminal {

namespace {

constexpr std::uint8_t noColour = 8;

using Line = std::vector<Glyph>;

// Breaks `line` at blanks so each piece is at most `width` cells; a word
// wider than that stays whole.
std::vector<Line> wrap(const Line &line, int width) {
    std::vector<Line> out;
    Line current;
    int currentWidth = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t end = i;
        int wordWidth = 0;
        while (end < line.size() && line[end].text != L" ") wordWidth += line[end++].width;
        const int needed = currentWidth == 0 ? wordWidth : currentWidth + 1 + wordWidth;
        if (needed > width && currentWidth > 0) {
            out.push_back(std::move(current));
            current.clear();
            currentWidth = 0;
        }
        if (currentWidth > 0) {
            current.push_back(Glyph{L" ", 1, false});
            ++currentWidth;
        }
        current.insert(current.end(), line.begin() + static_cast<long>(i), line.begin() + static_cast<long>(end));
        currentWidth += wordWidth;
        i = end;
        while (i < line.size() && line[i].text == L" ") ++i;  // blanks at a break go
    }
    out.push_back(std::move(current));
    return out;
}

// A control of one line shows its text whole, even where it runs past the
// control's width (system font text is wider here than the template's
// font); one of more lines breaks its text at blanks.
bool wraps(const Window &label) { return label.rect.height >= 2 * cellHeight; }

std::vector<Glyph> glyphsOfLabel(const Window &label, bool unicode) {
    TextOptions options = labelText(unicode);
    options.mnemonics = (label.style & SS_NOPREFIX) == 0;  // otherwise '&' is shown as it is
    options.lineBreaks = true;
    return glyphsOf(label.text, options);
}

// Where a line of `width` cells starts, by the control's alignment.
int lineColumn(const Window &label, int width) {
    const DWORD align = label.style & SS_TYPEMASK;
    if (align == SS_CENTER) return columnAt(label.rect.x + label.rect.width / 2 - width * cellWidth / 2);
    if (align == SS_RIGHT) return cellsOf(label.rect).right() - width;
    return cellsOf(label.rect).col;
}

void drawText(Painter &painter, const Window &label, Origin origin) {
    Canvas &canvas = painter.canvas;
    const CellRect cells = cellsOf(label.rect);
    std::vector<Line> lines;
    for (const Line &line : linesOf(glyphsOfLabel(label, canvas.unicode()))) {
        if (!wraps(label)) {
            lines.push_back(line);
            continue;
        }
        const std::vector<Line> pieces = wrap(line, std::max(1, cells.cols));
        lines.insert(lines.end(), pieces.begin(), pieces.end());
    }
    const Role role = label.isEnabled() ? Role::Window : Role::Disabled;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int top = label.rect.y + static_cast<int>(i) * cellHeight;
        // A line that starts below the control is cut off, as the control would clip it.
        if (i > 0 && top >= label.rect.y + label.rect.height) break;
        const int row = origin.row + textRowOf(PixelRect{label.rect.x, top, label.rect.width, cellHeight});
        canvas.text(origin.col + lineColumn(label, widthOf(lines[i])), row, lines[i], role);
    }
}

struct Rgb {
    int r, g, b;
};

constexpr std::array<Rgb, 8> terminalColours{{
    {0, 0, 0}, {205, 0, 0}, {0, 205, 0}, {205, 205, 0}, {0, 0, 238}, {205, 0, 205}, {0, 205, 205}, {229, 229, 229},
}};

std::uint8_t nearestColour(const Rgb &c) {
    std::uint8_t best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < terminalColours.size(); ++i) {
        const Rgb &t = terminalColours[i];
        const long d = long{c.r - t.r} * (c.r - t.r) + long{c.g - t.g} * (c.g - t.g) + long{c.b - t.b} * (c.b - t.b);
        if (bestDistance < 0 || d < bestDistance) bestDistance = d, best = static_cast<std::uint8_t>(i);
    }
    return best;
}

// The colour of a block of the image: the mean of its opaque pixels, or none
// when most of the block is transparent.
std::uint8_t blockColour(const resources::IconImage &image, int x0, int x1, int y0, int y1) {
    long r = 0, g = 0, b = 0, opaque = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t p = image.argb[static_cast<std::size_t>(y) * image.width + x];
            ++all;
            if ((p >> 24) < 0x80) continue;
            ++opaque;
            r += (p >> 16) & 0xFF, g += (p >> 8) & 0xFF, b += p & 0xFF;
        }
    if (opaque == 0 || opaque * 2 < all) return noColour;
    return nearestColour(Rgb{static_cast<int>(r / opaque), static_cast<int>(g / opaque), static_cast<int>(b / opaque)});
}

void drawIcon(Painter &painter, const Window &label, Origin origin) {
    Canvas &canvas = painter.canvas;
    const resources::IconImage *image = WindowSystem::current().icons().get(staticIcon(label.handle));
    CellRect cells = cellsOf(label.rect);
    cells.col += origin.col;
    cells.row += origin.row;
    if (image == nullptr || image->width <= 0 || image->height <= 0 ||
        image->argb.size() < static_cast<std::size_t>(image->width) * image->height) {
        canvas.fill(cells, Role::Window, canvas.lineChars().shade);  // where the icon would be
        return;
    }
    const int halves = cells.rows * 2;
    for (int r = 0; r < cells.rows; ++r)
        for (int c = 0; c < cells.cols; ++c) {
            const int x0 = c * image->width / cells.cols, x1 = std::max(x0 + 1, (c + 1) * image->width / cells.cols);
            std::uint8_t colours[2];
            for (int h = 0; h < 2; ++h) {
                const int y0 = (2 * r + h) * image->height / halves;
                const int y1 = std::max(y0 + 1, (2 * r + h + 1) * image->height / halves);
                colours[h] = blockColour(*image, x0, std::min(x1, image->width), y0, std::min(y1, image->height));
            }
            canvas.picture(cells.col + c, cells.row + r, colours[0], colours[1], canvas.lineChars().upper);
        }
}

}  // namespace

std::optional<CellRect> staticLine(const Window &label, bool unicode) {
    if (controlKind(label.handle) != ControlKind::StaticText || wraps(label)) return std::nullopt;
    const int width = widthOf(linesOf(glyphsOfLabel(label, unicode)).front());
    return CellRect{lineColumn(label, width), textRowOf(label.rect), width, 1};
}

void drawStatic(Painter &painter, const Window &label, Origin origin) {
    if (controlKind(label.handle) == ControlKind::StaticIcon)
        drawIcon(painter, label, origin);
    else
        drawText(painter, label, origin);
}

}  // namespace platform::terminal
