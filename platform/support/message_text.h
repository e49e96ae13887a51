// Text from outside the program (an environment variable, what a library
// said) inside a one-line message to a terminal: printable ASCII as it is,
// every other byte as \xNN, so nothing in it can start a new line, move the
// cursor or change colours.
#pragma once

#include <string>
#include <string_view>

namespace platform {

inline std::string messageText(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            shown += "\\x";
            shown += hex[byte >> 4];
            shown += hex[byte & 0xF];
        }
    }
    return shown;
}

}  // namespace platform
