#include "presentation/terminal/cell_text.h"

#include <cwchar>

namespace platform::terminal {

namespace {

// Marks after a base character that one cell keeps; ncurses holds five.
constexpr std::size_t maxCharactersPerCell = 5;

struct Decoded {
    char32_t codePoint = 0;
    std::size_t length = 1;
    bool valid = false;
};

// One UTF-8 sequence at `at`: overlong forms, surrogates and values past
// U+10FFFF are invalid, and so is a sequence cut short.
Decoded decodeAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1, true};
    std::size_t length = 0;
    char32_t value = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, least = 0x10000;
    } else {
        return {};
    }
    if (at + length > text.size()) return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {};
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
    return {value, length, true};
}

// Characters that reorder or hide text without being controls in the C sense.
bool isFormatControl(char32_t c) {
    return (c >= 0x200E && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0xFEFF;
}

// Cells a character takes, or -1 when it must be shown escaped.
int printableWidth(char32_t c, bool unicode) {
    if (c < 0x20 || c == 0x7F) return -1;
    if (c < 0x7F) return 1;
    if (!unicode || c <= 0x9F || isFormatControl(c)) return -1;
    return ::wcwidth(static_cast<wchar_t>(c));
}

void addCharacter(std::vector<Glyph> &out, wchar_t c, int width, bool mnemonic) {
    out.push_back(Glyph{std::wstring(1, c), width, mnemonic});
}

void addEscape(std::vector<Glyph> &out, std::string_view escape, bool mnemonic) {
    for (char c : escape) {
        addCharacter(out, static_cast<wchar_t>(c), 1, mnemonic);
        mnemonic = false;
    }
}

void addByteEscapes(std::vector<Glyph> &out, std::string_view bytes, bool mnemonic) {
    static constexpr char digits[] = "0123456789abcdef";
    for (unsigned char b : bytes) {
        const char escape[] = {'\\', 'x', digits[b >> 4], digits[b & 0x0F]};
        addEscape(out, std::string_view(escape, sizeof escape), mnemonic);
        mnemonic = false;
    }
}

void addControl(std::vector<Glyph> &out, char c, bool mnemonic) {
    switch (c) {
    case '\t': addEscape(out, "\\t", mnemonic); break;
    case '\n': addEscape(out, "\\n", mnemonic); break;
    case '\r': addEscape(out, "\\r", mnemonic); break;
    default: addByteEscapes(out, std::string_view(&c, 1), mnemonic); break;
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
        const Decoded decoded = decodeAt(text, i);
        const std::string_view bytes = text.substr(i, decoded.length);
        i += decoded.length;
        if (!decoded.valid) {
            addByteEscapes(out, bytes, mnemonicNext);
            mnemonicNext = previousWasCharacter = false;
            continue;
        }
        const int width = printableWidth(decoded.codePoint, options.unicode);
        if (width == 0 && canTakeMark(out, previousWasCharacter)) {
            out.back().text.push_back(static_cast<wchar_t>(decoded.codePoint));
            continue;
        }
        if (width <= 0) {
            if (decoded.length == 1)
                addControl(out, c, mnemonicNext);
            else
                addByteEscapes(out, bytes, mnemonicNext);
            mnemonicNext = previousWasCharacter = false;
            continue;
        }
        addCharacter(out, static_cast<wchar_t>(decoded.codePoint), width, mnemonicNext);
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
