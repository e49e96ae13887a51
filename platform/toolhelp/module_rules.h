// How a mapped file becomes a module entry: its name, its handle, and the
// byte limits of MODULEENTRY's text fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::toolhelp {

inline constexpr std::size_t kModuleNameBytes = 9;   // szModule without its NUL
inline constexpr std::size_t kModulePathBytes = 255; // szExePath without its NUL

// The longest prefix of `text` of at most `maxBytes` bytes that ends on a
// character boundary.  A byte that is not part of a well-formed UTF-8
// sequence counts as a character of its own, so foreign bytes are kept, not
// dropped.
std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes);

// The module name of a file: its base name up to the first '.', cut to
// kModuleNameBytes.  Leading dots are skipped first (".profile" gives
// "profile"); a base name of nothing but dots, or none, gives "?".  The
// kernel's " (deleted)" after a removed file's path is left out.
std::string moduleNameForPath(std::string_view path);

// A nonzero 16-bit handle that depends only on the file's identity, so the
// same file keeps its handle from one scan to the next.  Different files may
// share one: 16 bits cannot tell every file apart.
std::uint16_t moduleHandleFor(std::uint64_t device, std::uint64_t inode);

// The device number as one value, from the major and minor numbers that both
// the maps text and the PROCMAP_QUERY ioctl report.
constexpr std::uint64_t deviceNumber(std::uint32_t major, std::uint32_t minor) {
    return (static_cast<std::uint64_t>(major) << 32) | minor;
}

}  // namespace platform::toolhelp
