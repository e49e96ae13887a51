/*
 * Turns text that may hold any bytes into text to show. shownText() walks it from left to right:
 * the options first claim line breaks, tabs and column escapes, then unitAt() cuts off one decoded
 * character or one invalid byte and has shownAs() judge it. A unit that may not stand as itself is
 * written by escapeOf(). Nothing is kept between calls; within one, only whether a mark has a
 * character to join is carried along.
 */
#include "support/shown_text.h"

#include <unicode/uchar.h>

#include "support/utf8.h"

namespace platform {

namespace {

bool isAsciiControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// Characters that do not show as what they are: controls, the invisible
// format characters (soft hyphen, zero widths, tags and the like), the
// separators that break a line where no break is, and whatever Unicode
// says a renderer may draw as nothing or use to reorder the text.
bool hidesOrSteers(char32_t c) {
    const auto c32 = static_cast<UChar32>(c);
    switch (u_charType(c32)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR: return true;
    default: break;
    }
    // The category alone misses some: U+3164 counts as a letter and U+034F as a mark, yet both are
    // default-ignorable.
    return u_hasBinaryProperty(c32, UCHAR_BIDI_CONTROL) || u_hasBinaryProperty(c32, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
}

// Digits are gathered lowest first, padded, then written in reverse: 0xAD with four digits is
// stored as D, A, 0, 0 and comes out as 00AD. `minDigits` must not exceed the buffer's 8.
void appendHex(std::string &out, char32_t value, int minDigits, const char *digits) {
    char buffer[8];
    int n = 0;
    do {
        buffer[n++] = digits[value & 0xF];
        value >>= 4;
    } while (value != 0 && n < 8);
    while (n < minDigits) buffer[n++] = '0';
    while (n > 0) out += buffer[--n];
}

constexpr char lowerDigits[] = "0123456789abcdef";
constexpr char upperDigits[] = "0123456789ABCDEF";

}  // namespace

ShownAs shownAs(char32_t c) {
    if (c < 0x80) return isAsciiControl(c) || c == '\\' ? ShownAs::Escape : ShownAs::Itself;
    return hidesOrSteers(c) ? ShownAs::Escape : ShownAs::Itself;
}

bool joinsPrevious(char32_t c) {
    if (c < 0x80) return false;
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK;
}

TextUnit unitAt(std::string_view text, std::size_t at) {
    const utf8::Decoded decoded = utf8::decodeAt(text, at);
    TextUnit unit{text.substr(at, decoded.length), decoded.codePoint, decoded.valid, ShownAs::Escape};
    if (decoded.valid) unit.shown = shownAs(decoded.codePoint);
    return unit;
}

std::string escapeOf(const TextUnit &unit) {
    std::string escape;
    if (unit.valid) {
        switch (unit.codePoint) {
        case '\t': return "\\t";
        case '\n': return "\\n";
        case '\r': return "\\r";
        case 0x1B: return "\\e";
        case '\\': return "\\\\";
        default: break;
        }
        // Past the controls a character is named by its code point, which
        // no byte escape can be mistaken for.
        if (unit.codePoint >= 0xA0) {
            escape += "\\u{";
            appendHex(escape, unit.codePoint, 4, upperDigits);
            escape += '}';
            return escape;
        }
    }
    // C1 controls come here too, byte by byte: U+0085 reads \xc2\x85.
    for (const char b : unit.bytes) {
        escape += "\\x";
        // Without the cast a negative char would widen to eight digits.
        appendHex(escape, static_cast<unsigned char>(b), 2, lowerDigits);
    }
    return escape;
}

std::size_t columnEscapeAt(std::string_view text, std::size_t at) {
    if (at + 1 >= text.size() || text[at] != '\\') return 0;
    return text[at + 1] == '\\' || text[at + 1] == 't' ? 2 : 0;
}

std::string shownText(std::string_view text, ShownOptions options) {
    std::string shown;
    shown.reserve(text.size());
    bool afterCharacter = false;  // a mark has something to join
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // A '\r' without '\n' right after it is no break and falls through to be escaped.
        if (options.lineBreaks && (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))) {
            shown += '\n';
            i += c == '\r' ? 2 : 1;
            afterCharacter = false;
            continue;
        }
        if (options.tabs && c == '\t') {
            shown += '\t';
            ++i;
            afterCharacter = false;
            continue;
        }
        // Taken before unitAt(), which would double the backslash. Both bytes go at once, so in
        // `\\t` the second backslash cannot pair with the t.
        if (const std::size_t escape = options.columnEscapes ? columnEscapeAt(text, i) : 0) {
            shown += text.substr(i, escape);
            i += escape;
            afterCharacter = false;
            continue;
        }
        const TextUnit unit = unitAt(text, i);
        i += unit.bytes.size();
        const bool itself = unit.shown == ShownAs::Itself && !(options.ascii && unit.codePoint >= 0x80) &&
                            (afterCharacter || !joinsPrevious(unit.codePoint));
        if (itself)
            shown += unit.bytes;
        else
            shown += escapeOf(unit);
        // A mark that stood as itself carries the next one, so stacked marks stay; after an
        // escape, a whole run of marks is escaped.
        afterCharacter = itself;
    }
    return shown;
}

}  // namespace platform
