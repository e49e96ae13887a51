#include "support/shown_text.h"

namespace platform {

namespace {

// Characters that reorder or hide text without being controls in the C
// sense: the directional marks, embeddings, overrides and isolates, the line
// and paragraph separators, and the byte order mark.
bool isFormatControl(char32_t c) {
    return (c >= 0x200E && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0xFEFF;
}

}  // namespace

ShownAs shownAs(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F) || isFormatControl(c)) return ShownAs::Escape;
    return ShownAs::Itself;
}

TextUnit unitAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const TextUnit invalid{text.substr(at, 1), 0, false, ShownAs::Escape};
    const unsigned char lead = byte(at);
    if (lead < 0x80) return TextUnit{text.substr(at, 1), lead, true, shownAs(lead)};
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
        return invalid;
    }
    if (at + length > text.size()) return invalid;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return invalid;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return invalid;
    return TextUnit{text.substr(at, length), value, true, shownAs(value)};
}

std::string escapeOf(const TextUnit &unit) {
    if (unit.valid) {
        switch (unit.codePoint) {
        case '\t': return "\\t";
        case '\n': return "\\n";
        case '\r': return "\\r";
        default: break;
        }
    }
    static constexpr char digits[] = "0123456789abcdef";
    std::string escape;
    for (unsigned char b : unit.bytes) {
        escape += "\\x";
        escape += digits[b >> 4];
        escape += digits[b & 0x0F];
    }
    return escape;
}

std::string shownText(std::string_view text, ShownOptions options) {
    std::string shown;
    shown.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (options.lineBreaks && (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))) {
            shown += '\n';
            i += c == '\r' ? 2 : 1;
            continue;
        }
        if (options.tabs && c == '\t') {
            shown += '\t';
            ++i;
            continue;
        }
        const TextUnit unit = unitAt(text, i);
        i += unit.bytes.size();
        if (unit.shown == ShownAs::Itself)
            shown += unit.bytes;
        else
            shown += escapeOf(unit);
    }
    return shown;
}

}  // namespace platform
