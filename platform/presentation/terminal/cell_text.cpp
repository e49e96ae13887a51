#include "presentation/terminal/cell_text.h"

#include <cwchar>

#include "support/shown_text.h"

namespace platform::terminal {

namespace {

// Marks after a base character that one cell keeps; ncurses holds five.
constexpr std::size_t maxCharactersPerCell = 5;

// Cells a character that the shared rule shows as itself takes here, or -1
// when this terminal cannot show it: anything but ASCII without UTF-8, and
// what the locale does not print.
int printableWidth(char32_t c, bool unicode) {
    if (c < 0x80) return 1;
    if (!unicode) return -1;
    return ::wcwidth(static_cast<wchar_t>(c));
}

// Printable ASCII but the backslash: one cell a byte, nothing escaped.
bool isPlainAscii(std::string_view text) {
    for (const char c : text)
        if (c < 0x20 || c > 0x7E || c == '\\') return false;
    return true;
}

// Walks `text` as it is drawn, telling `out` each cell's character
// (`cell(c, width, mnemonic)`), each mark joining the last cell (`mark(c)`)
// and each kept line break (`lineBreak()`).  Both the glyphs and the width
// come from here, so what is measured is what is drawn.
template <class Out>
void walk(std::string_view text, TextOptions options, Out &out) {
    bool mnemonicNext = false;
    std::size_t inCell = 0;  // characters in the last cell; 0 when it is no character shown as itself
    const auto cell = [&](wchar_t c, int width) {
        out.cell(c, width, mnemonicNext);
        mnemonicNext = false;
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (options.mnemonics && c == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                cell(L'&', 1);
                inCell = 1;
                i += 2;
            } else {
                mnemonicNext = true;
                ++i;
            }
            continue;
        }
        if (options.lineBreaks && (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))) {
            out.lineBreak();
            inCell = 0;
            i += c == '\r' ? 2 : 1;
            continue;
        }
        if (const std::size_t escape = options.columnEscapes ? columnEscapeAt(text, i) : 0) {
            cell(L'\\', 1);
            cell(static_cast<wchar_t>(text[i + 1]), 1);
            inCell = 0;
            i += escape;
            continue;
        }
        if (c >= 0x20 && c < 0x7F && c != '\\') {  // the common case, without the rule's lookups
            cell(static_cast<wchar_t>(c), 1);
            inCell = 1;
            ++i;
            continue;
        }
        const TextUnit unit = unitAt(text, i);
        i += unit.bytes.size();
        const bool lone = joinsPrevious(unit.codePoint) && inCell == 0;
        const int width =
            unit.shown == ShownAs::Itself && !lone ? printableWidth(unit.codePoint, options.unicode) : -1;
        if (width == 0 && inCell > 0 && inCell < maxCharactersPerCell) {
            out.mark(static_cast<wchar_t>(unit.codePoint));
            ++inCell;
            continue;
        }
        if (width <= 0) {
            for (const char e : escapeOf(unit)) cell(static_cast<wchar_t>(e), 1);
            inCell = 0;
            continue;
        }
        cell(static_cast<wchar_t>(unit.codePoint), width);
        inCell = 1;
    }
}

struct GlyphList {
    std::vector<Glyph> glyphs;
    void cell(wchar_t c, int width, bool mnemonic) { glyphs.push_back(Glyph{std::wstring(1, c), width, mnemonic}); }
    void mark(wchar_t c) { glyphs.back().text.push_back(c); }
    void lineBreak() { glyphs.push_back(Glyph{L"\n", 0, false}); }
};

struct CellCount {
    int cells = 0;
    void cell(wchar_t, int width, bool) { cells += width; }
    void mark(wchar_t) {}
    void lineBreak() {}
};

}  // namespace

std::vector<Glyph> glyphsOf(std::string_view text, TextOptions options) {
    GlyphList out;
    out.glyphs.reserve(text.size());
    walk(text, options, out);
    return std::move(out.glyphs);
}

int widthOf(const std::vector<Glyph> &glyphs) {
    int width = 0;
    for (const Glyph &g : glyphs) width += g.width;
    return width;
}

int textCells(std::string_view text, bool unicode, bool columnEscapes) {
    if (isPlainAscii(text)) return static_cast<int>(text.size());
    CellCount out;
    walk(text, TextOptions{.unicode = unicode, .columnEscapes = columnEscapes}, out);
    return out.cells;
}

std::vector<std::vector<Glyph>> linesOf(const std::vector<Glyph> &glyphs) {
    std::vector<std::vector<Glyph>> lines(1);
    for (const Glyph &g : glyphs) {
        if (g.text == L"\n")
            lines.emplace_back();
        else
            lines.back().push_back(g);
    }
    return lines;
}

}  // namespace platform::terminal
