// Comparing texts without regard to case, as the window system does for
// class names, resource names and list box items: ASCII letters fold to lower
// case, every other byte compares as an unsigned value.
#pragma once

#include <algorithm>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

constexpr unsigned char foldCase(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// <0, 0 or >0, as strcmp, on the folded bytes.
constexpr int compareNoCase(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = foldCase(static_cast<unsigned char>(a[i]));
        const unsigned char cb = foldCase(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The first sixteen folded bytes of a text, the first in the highest byte
// of `head` and zeros past its end: when the prefixes of two texts differ,
// they order as compareNoCase() orders the texts, so most comparisons (all
// of names as short as a module's) need no more.
struct FoldedPrefix {
    std::uint64_t head = 0;
    std::uint64_t tail = 0;

    constexpr auto operator<=>(const FoldedPrefix &) const = default;
};

constexpr FoldedPrefix foldedPrefix(std::string_view text) {
    FoldedPrefix prefix;
    const std::size_t n = std::min<std::size_t>(text.size(), 16);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t byte = foldCase(static_cast<unsigned char>(text[i]));
        (i < 8 ? prefix.head : prefix.tail) |= byte << (56 - 8 * (i % 8));
    }
    return prefix;
}

// compareNoCase() for texts whose prefixes are known.
constexpr int compareNoCase(const FoldedPrefix &prefixA, std::string_view a, const FoldedPrefix &prefixB,
                            std::string_view b) {
    if (prefixA != prefixB) return prefixA < prefixB ? -1 : 1;
    return compareNoCase(a, b);
}

constexpr bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && compareNoCase(a, b) == 0;
}

// `text` with its ASCII letters folded, as the comparisons above see it.
inline std::string lowercase(std::string_view text) {
    std::string folded(text);
    for (char &c : folded) c = static_cast<char>(foldCase(static_cast<unsigned char>(c)));
    return folded;
}

constexpr bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && compareNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

}  // namespace platform
