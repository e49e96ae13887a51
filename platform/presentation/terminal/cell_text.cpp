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

void addCharacter(std::vector<Glyph> &out, wchar_t c, int width, bool mnemonic) {
    out.push_back(Glyph{std::wstring(1, c), width, mnemonic});
}

void addEscape(std::vector<Glyph> &out, const TextUnit &unit, bool mnemonic) {
    for (char c : escapeOf(unit)) {
        addCharacter(out, static_cast<wchar_t>(c), 1, mnemonic);
        mnemonic = false;
    }
}

bool canTakeMark(const std::vector<Glyph> &out, bool previousWasCharacter) {
    return previousWasCharacter && !out.empty() && out.back().text.size() < maxCharactersPerCell;
}

}  // namespace

std::vector<Glyph> glyphsOf(std::string_view text, TextOptions options) {
    std::vector<Glyph> out;
    out.reserve(text.size());
    bool mnemonicNext = false;
    bool previousWasCharacter = false;  // a mark may join only a character shown as itself
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (options.mnemonics && c == '&') {
            if (i + 1 < text.size() && text[i + 1] == '&') {
                addCharacter(out, L'&', 1, mnemonicNext);
                mnemonicNext = false;
                previousWasCharacter = true;
                i += 2;
            } else {
                mnemonicNext = true;
                ++i;
            }
            continue;
        }
        if (options.lineBreaks && (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))) {
            out.push_back(Glyph{L"\n", 0, false});
            previousWasCharacter = false;
            i += c == '\r' ? 2 : 1;
            continue;
        }
        const TextUnit unit = unitAt(text, i);
        i += unit.bytes.size();
        const bool lone = joinsPrevious(unit.codePoint) && !previousWasCharacter;
        const int width =
            unit.shown == ShownAs::Itself && !lone ? printableWidth(unit.codePoint, options.unicode) : -1;
        if (width == 0 && canTakeMark(out, previousWasCharacter)) {
            out.back().text.push_back(static_cast<wchar_t>(unit.codePoint));
            continue;
        }
        if (width <= 0) {
            addEscape(out, unit, mnemonicNext);
            mnemonicNext = previousWasCharacter = false;
            continue;
        }
        addCharacter(out, static_cast<wchar_t>(unit.codePoint), width, mnemonicNext);
        mnemonicNext = false;
        previousWasCharacter = true;
    }
    return out;
}

int widthOf(const std::vector<Glyph> &glyphs) {
    int width = 0;
    for (const Glyph &g : glyphs) width += g.width;
    return width;
}

int textCells(std::string_view text, bool unicode) { return widthOf(glyphsOf(text, TextOptions{unicode})); }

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
