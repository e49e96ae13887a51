// The platform's one UTF-8 decoder, and its encoder.  Text from the system is only mostly
// UTF-8: a file name may hold any bytes.  Well-formed sequences decode to
// their character; every other byte (a stray continuation, an overlong form,
// a surrogate, a value past U+10FFFF, a sequence cut short) stands alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::utf8 {

struct Decoded {
    char32_t codePoint = 0;  // when valid
    std::size_t length = 1;  // bytes taken: 1 to 4, always 1 when not valid
    bool valid = false;
};

// The character that starts at byte `at` of `text`; `at` must be inside it.
constexpr Decoded decodeAt(std::string_view text, std::size_t at) noexcept {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return Decoded{lead, 1, true};
    std::size_t length = 0;
    char32_t value = 0;
    unsigned char low = 0x80, high = 0xBF;  // the second byte's range, narrower after some leads
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;   // no overlong forms
        if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
    } else {
        return Decoded{};
    }
    if (text.size() - at < length) return Decoded{};
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char b = byte(i);
        if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return Decoded{};
        value = (value << 6) | (b & 0x3Fu);
    }
    return Decoded{value, length, true};
}

// Appends the UTF-8 form of `c`, a Unicode scalar value.
inline void append(std::string &out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace platform::utf8
