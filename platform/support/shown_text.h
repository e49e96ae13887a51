// Untrusted text as every presentation shows it, and as the clipboard gets
// it.  Module names, paths and window texts may hold anything; each
// character is shown either as itself or as a visible escape, so that no
// text can steer a terminal, reorder what stands around it, hide in it, or
// pass for another text on screen.
//
// shownAs() is the one rule of which characters are escaped, from the
// character properties of ICU; the rest walks the text with the platform's
// UTF-8 decoder (support/utf8.h) and writes the escapes.  A presentation may
// escape more for its own reasons (a terminal without UTF-8, say), never
// less, and always with escapeOf().
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class ShownAs { Itself, Escape };

// How a character (a valid code point) is shown: controls (C0, DEL, C1),
// format characters, line and paragraph separators, the bidirectional
// controls and the default-ignorable code points are escaped, and so is the
// backslash, so that no text reads like an escape it does not hold.
ShownAs shownAs(char32_t c);

// A combining mark, which draws on the character before it.  With no
// character shown as itself before it (at the start, after an escape, a tab
// or a line break) it is escaped too.
bool joinsPrevious(char32_t c);

// One character of UTF-8 text, or one byte that is no part of valid UTF-8
// (overlong forms, surrogates, values past U+10FFFF and cut sequences
// included).
struct TextUnit {
    std::string_view bytes;
    char32_t codePoint = 0;  // when valid
    bool valid = false;
    ShownAs shown = ShownAs::Escape;  // by shownAs(); always Escape for an invalid byte
};

// The unit that starts at byte `at` of `text`; `at` must be inside it.
TextUnit unitAt(std::string_view text, std::size_t at);

// What a unit reads when escaped: \t, \n, \r, \e for ESC, \\ for the
// backslash, \xNN for each byte of another control (C0, DEL, C1) or of an
// invalid byte, \u{202E} for any other character (four hex digits at least).
std::string escapeOf(const TextUnit &unit);

struct ShownOptions {
    bool tabs = false;           // a tab stays a tab: a list's column break
    bool lineBreaks = false;     // "\n" and "\r\n" stay a line break, written "\n"
    bool ascii = false;          // every character past ASCII escaped as well
    bool columnEscapes = false;  // "\t" and "\\" stand as written: see columnEscapeAt()
};

// The owner of a list with tab stops writes a tab or a backslash inside a
// column as the escape "\t" or "\\", so that only its own tabs break the
// item into columns.  Those two are already the rule's escapes: shown with
// `columnEscapes`, they stand as written, and any other backslash is
// escaped as ever.  Gives 2 where such an escape starts at byte `at`, else 0.
std::size_t columnEscapeAt(std::string_view text, std::size_t at);

// The text to show: valid UTF-8 (ASCII with `ascii`), each escaped unit
// replaced by its escape.  Unless line breaks are kept ("\r\n" and "\n" are
// the same break), two different texts never show alike; with column
// escapes, two texts whose owners escaped them so.
std::string shownText(std::string_view text, ShownOptions options = {});

}  // namespace platform
