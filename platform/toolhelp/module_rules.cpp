/*
 * Derives the name and handle a mapped file asks for, using no shared state. A path passes through
 * moduleStem and then utf8Prefix, both of which return views into the caller's text, so that text
 * must outlive them; moduleNameForPath makes an owning copy. The handle comes from device and
 * inode alone, so a path change leaves it the same.
 */
#include "toolhelp/module_rules.h"

#include "support/hash.h"
#include "support/utf8.h"

namespace platform::toolhelp {

std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    std::size_t end = 0;
    while (end < text.size()) {
        const std::size_t next = end + utf8::decodeAt(text, end).length;
        // A character that would cross the limit is left out whole: eight ASCII bytes and a
        // two-byte character under a limit of 9 give 8 bytes.
        if (next > maxBytes) break;
        end = next;
    }
    return text.substr(0, end);
}

std::string_view moduleStem(std::string_view path, bool markIsName) {
    // A removed file keeps its old name; the kernel's mark is no part of it.
    if (!markIsName && path.ends_with(kDeletedMark)) path.remove_suffix(kDeletedMark.size());
    std::string_view base = path;
    if (const auto slash = base.rfind('/'); slash != std::string_view::npos)
        base.remove_prefix(slash + 1);
    const auto start = base.find_first_not_of('.');
    if (start == std::string_view::npos) return {};
    base.remove_prefix(start);
    // With no further dot, find gives npos and substr keeps the rest; "/lib/libc.so.6" gives
    // "libc".
    return base.substr(0, base.find('.'));
}

std::string_view askedName(std::string_view path, bool markIsName) {
    const std::string_view stem = moduleStem(path, markIsName);
    return stem.empty() ? std::string_view("?") : utf8Prefix(stem, kModuleNameBytes);
}

std::string moduleNameForPath(std::string_view path) { return std::string(askedName(path)); }

std::uint64_t mixFileId(FileId id) {
    return mix64(id.inode ^ (id.device * 0x9E3779B97F4A7C15ull));
}

std::uint16_t preferredHandle(FileId id) {
    // The remainder is 0 to 0x7FFE, so adding one gives 1 to 0x7FFF and never 0. Two files can
    // still ask for the same handle.
    return static_cast<std::uint16_t>(mixFileId(id) % 0x7FFFu + 1u);
}

}  // namespace platform::toolhelp
