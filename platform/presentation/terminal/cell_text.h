// Text from the system turned into character cells that are safe to send to
// a terminal: valid UTF-8 becomes wide characters with their cell widths.
// What the platform's rule escapes (support/shown_text.h: controls, the
// characters that reorder or hide text, the backslash, invalid bytes, a
// combining mark with nothing to join) shows as the same escapes as in any
// presentation (\t, \n, \r, \e, \\, \xNN, \u{202E}); so do the characters
// this terminal cannot show.  No text can move the cursor or change colours.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::terminal {

struct Glyph {
    std::wstring text;       // one character, then any combining marks
    int width = 1;           // cells: 1, or 2 for a wide character
    bool mnemonic = false;   // the letter after '&' in a label
};

struct TextOptions {
    bool unicode = true;         // the terminal shows UTF-8; otherwise all but ASCII is escaped
    bool mnemonics = false;      // '&' underlines the next character, "&&" is one '&'
    bool lineBreaks = false;     // keep '\n' (and "\r\n") as a line break instead of escaping it
    bool columnEscapes = false;  // a list owner's "\t" and "\\" stand as written (support/shown_text.h)
};

// The glyphs of `text`; a kept line break is a glyph holding L"\n" of width 0.
std::vector<Glyph> glyphsOf(std::string_view text, TextOptions options = {});

// Cells the glyphs take.
int widthOf(const std::vector<Glyph> &glyphs);

// Cells `text` takes when drawn plainly (with the owner's escapes standing
// for `columnEscapes`).
int textCells(std::string_view text, bool unicode = true, bool columnEscapes = false);

// Splits glyphs at kept line breaks.
std::vector<std::vector<Glyph>> linesOf(const std::vector<Glyph> &glyphs);

}  // namespace platform::terminal
