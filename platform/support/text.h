// Comparing texts without regard to case, as the window system does for
// class names, resource names and list box items: ASCII letters fold to lower
// case, every other byte compares as an unsigned value.
#pragma once

#include <algorithm>
#include <bit>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "support/hash.h"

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

namespace detail {

// Eight bytes with their ASCII capitals folded, all at once: a byte is a
// capital when its low seven bits lie in 'A'..'Z' and its top bit is clear.
constexpr std::uint64_t foldCase8(std::uint64_t bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    const std::uint64_t low7 = bytes & (0x7F * kOnes);
    const std::uint64_t fromA = low7 + (0x80 - 'A') * kOnes;        // top bit: at least 'A'
    const std::uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * kOnes;    // top bit: past 'Z'
    const std::uint64_t capitals = fromA & ~pastZ & ~bytes & (0x80 * kOnes);
    return bytes | (capitals >> 2);  // 0x80 >> 2 is the case bit
}

// Up to eight bytes of `text` from `offset`, the first in the highest byte
// and zeros past the end.
inline std::uint64_t bigEndianWord(std::string_view text, std::size_t offset) {
    if (offset + 8 <= text.size()) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + offset, 8);
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        return word;
    }
    // A few bytes: cheaper one by one than through a call.
    std::uint64_t word = 0;
    for (std::size_t i = offset; i < text.size(); ++i)
        word |= std::uint64_t{static_cast<unsigned char>(text[i])} << (56 - 8 * (i - offset));
    return word;
}

}  // namespace detail

inline FoldedPrefix foldedPrefix(std::string_view text) {
    return {detail::foldCase8(detail::bigEndianWord(text, 0)), detail::foldCase8(detail::bigEndianWord(text, 8))};
}

// A hash of the folded text: texts that equalNoCase() finds equal hash alike.
inline std::uint64_t hashNoCase(std::string_view text) {
    std::uint64_t hash = text.size();
    for (std::size_t offset = 0; offset < text.size(); offset += 8)
        hash = mix64(hash ^ detail::foldCase8(detail::bigEndianWord(text, offset)));
    return hash;
}

// hashNoCase(text) for a text whose prefix is known: its first two words.
inline std::uint64_t hashNoCase(const FoldedPrefix &prefix, std::string_view text) {
    std::uint64_t hash = text.size();
    if (!text.empty()) hash = mix64(hash ^ prefix.head);
    if (text.size() > 8) hash = mix64(hash ^ prefix.tail);
    for (std::size_t offset = 16; offset < text.size(); offset += 8)
        hash = mix64(hash ^ detail::foldCase8(detail::bigEndianWord(text, offset)));
    return hash;
}

// compareNoCase() for texts whose prefixes are known.
constexpr int compareNoCase(const FoldedPrefix &prefixA, std::string_view a, const FoldedPrefix &prefixB,
                            std::string_view b) {
    if (prefixA.head != prefixB.head) return prefixA.head < prefixB.head ? -1 : 1;
    if (prefixA.tail != prefixB.tail) return prefixA.tail < prefixB.tail ? -1 : 1;
    // The first sixteen bytes fold alike (past a text's end, as zeros do), so
    // a text that ends within them is the other's beginning.
    if (a.size() <= 16 || b.size() <= 16) return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
    return compareNoCase(a.substr(16), b.substr(16));
}

// Eight folded bytes at a time.
inline bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t offset = 0; offset < a.size(); offset += 8)
        if (detail::foldCase8(detail::bigEndianWord(a, offset)) != detail::foldCase8(detail::bigEndianWord(b, offset)))
            return false;
    return true;
}

// equalNoCase() for texts whose prefixes are known.
inline bool equalNoCase(const FoldedPrefix &prefixA, std::string_view a, const FoldedPrefix &prefixB,
                        std::string_view b) {
    return prefixA == prefixB && a.size() == b.size() && (a.size() <= 16 || equalNoCase(a.substr(16), b.substr(16)));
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
