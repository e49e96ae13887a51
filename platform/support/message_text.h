// Text from outside the program (an environment variable, what a library
// said) inside a one-line message to stderr, whose terminal may not read
// UTF-8: escaped by the rule every presentation shows text by, and every
// character past ASCII escaped as well, so nothing in it can start a new
// line, move the cursor or change colours.
#pragma once

#include <string>
#include <string_view>

#include "support/shown_text.h"

namespace platform {

inline std::string messageText(std::string_view text) { return shownText(text, ShownOptions{.ascii = true}); }

}  // namespace platform
