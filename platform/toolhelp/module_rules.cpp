#include "toolhelp/module_rules.h"

namespace platform::toolhelp {

namespace {

// Length of the well-formed UTF-8 sequence at the start of `s`, or 1 when
// the first byte does not start one (overlong forms and surrogates included).
std::size_t sequenceLength(std::string_view s) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 1;
    }
    if (s.size() < length) return 1;
    if (byte(1) < low || byte(1) > high) return 1;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 1;
    return length;
}

}  // namespace

std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = end + sequenceLength(text.substr(end));
        if (next > maxBytes) break;
        end = next;
    }
    return text.substr(0, end);
}

std::string_view moduleStem(std::string_view path) {
    // A removed file keeps its old name; the kernel's mark is no part of it.
    constexpr std::string_view deletedMark = " (deleted)";
    if (path.ends_with(deletedMark)) path.remove_suffix(deletedMark.size());
    std::string_view base = path;
    if (const auto slash = base.rfind('/'); slash != std::string_view::npos)
        base.remove_prefix(slash + 1);
    const auto start = base.find_first_not_of('.');
    if (start == std::string_view::npos) return {};
    base.remove_prefix(start);
    return base.substr(0, base.find('.'));
}

std::string moduleNameForPath(std::string_view path) {
    const std::string_view stem = moduleStem(path);
    if (stem.empty()) return "?";
    return std::string(utf8Prefix(stem, kModuleNameBytes));
}

std::uint64_t mixFileId(FileId id) {
    std::uint64_t x = id.inode ^ (id.device * 0x9E3779B97F4A7C15ull);
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::uint16_t preferredHandle(FileId id) {
    return static_cast<std::uint16_t>(mixFileId(id) % 0x7FFFu + 1u);
}

}  // namespace platform::toolhelp
