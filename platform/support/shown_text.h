// Untrusted text as every presentation shows it.  Module names, paths and
// window texts may hold anything; each character is shown either as itself
// or as a visible escape, so that no text can steer a terminal, reorder what
// stands around it, or pass for another text on screen.
//
// shownAs() is the one rule of which characters are escaped; the rest walks
// UTF-8 and writes the escapes.  A presentation may escape more for its own
// reasons (a terminal without UTF-8, say), never less.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

enum class ShownAs { Itself, Escape };

// How a character (a valid code point) is shown: controls C0 and C1, DEL,
// and the characters that reorder or hide text are escaped.
ShownAs shownAs(char32_t c);

// One character of UTF-8 text, or one byte that is no part of valid UTF-8
// (overlong forms, surrogates, values past U+10FFFF and cut sequences
// included).
struct TextUnit {
    std::string_view bytes;
    char32_t codePoint = 0;  // when valid
    bool valid = false;
    ShownAs shown = ShownAs::Escape;  // always Escape for an invalid byte
};

// The unit that starts at byte `at` of `text`; `at` must be inside it.
TextUnit unitAt(std::string_view text, std::size_t at);

// What an escaped unit reads: \t, \n, \r, or \xNN for each of its bytes.
std::string escapeOf(const TextUnit &unit);

struct ShownOptions {
    bool tabs = false;        // a tab stays a tab: a list's column break
    bool lineBreaks = false;  // "\n" and "\r\n" stay a line break, written "\n"
};

// The text to show: valid UTF-8, each escaped unit replaced by its escape.
std::string shownText(std::string_view text, ShownOptions options = {});

}  // namespace platform
