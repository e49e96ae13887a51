#include <cstdint>
#include <string_view>

#include "resources/resource_set.h"
#include "support/text.h"

namespace platform::resources {

bool ResourceName::matches(const ResourceName &other) const {
    if (isNumber() != other.isNumber()) return false;
    if (isNumber()) return std::get<std::uint16_t>(value) == std::get<std::uint16_t>(other.value);
    return equalNoCase(std::get<std::string>(value), std::get<std::string>(other.value));
}

namespace {

// "#123" names resource 123; anything else after '#' is an ordinary text.
bool parseNumberedName(std::string_view text, std::uint16_t &number) {
    if (text.size() < 2 || text.size() > 6 || text[0] != '#') return false;
    std::uint32_t value = 0;
    for (const char c : text.substr(1)) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (value > 0xFFFF) return false;
    number = static_cast<std::uint16_t>(value);
    return true;
}

}  // namespace

ResourceName resourceNameFrom(const char *nameOrNumber) {
    // MAKEINTRESOURCE puts the number in the pointer's low 16 bits; no text
    // lives that low in memory.
    const auto bits = reinterpret_cast<std::uintptr_t>(nameOrNumber);
    if ((bits >> 16) == 0) return ResourceName::number(static_cast<std::uint16_t>(bits));
    std::uint16_t number = 0;
    if (parseNumberedName(nameOrNumber, number)) return ResourceName::number(number);
    return ResourceName::text(nameOrNumber);
}

}  // namespace platform::resources
