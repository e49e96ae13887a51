/*
 * Converts little-endian code units to UTF-8, joining each surrogate pair into one code point
 * before appending it.
 */
#include "resources/utf16.h"

#include <cstddef>

#include "support/utf8.h"

namespace platform::resources::detail {

namespace {

bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::string utf8FromUtf16(std::span<const std::uint8_t> units) {
    // An odd last byte is ignored.
    const std::size_t count = units.size() / 2;
    auto unit = [&](std::size_t i) -> char32_t {
        return static_cast<char32_t>(units[2 * i] | (units[2 * i + 1] << 8));
    };
    std::string out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const char32_t u = unit(i);
        if (isHighSurrogate(u) && i + 1 < count && isLowSurrogate(unit(i + 1))) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else if (isHighSurrogate(u) || isLowSurrogate(u)) {
            // Just this unit is consumed, so the next one is still judged on its own.
            utf8::append(out, 0xFFFD);
        } else {
            utf8::append(out, u);
        }
    }
    return out;
}

}  // namespace platform::resources::detail
