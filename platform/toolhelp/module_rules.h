// How a mapped file becomes a module entry: its identity, the name it asks
// for, the handle it asks for, and the byte limits of MODULEENTRY's text
// fields.  ModuleRegistry (module_registry.h) settles clashes between files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::toolhelp {

inline constexpr std::size_t kModuleNameBytes = 9;   // szModule without its NUL
inline constexpr std::size_t kModulePathBytes = 255; // szExePath without its NUL

// One file, whatever path a process shows it under.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileId &) const = default;
};

// splitmix64's finaliser over both fields: neighbouring inodes spread over
// the whole range, for hash tables and for the handle a file asks for.
std::uint64_t mixFileId(FileId id);

struct FileIdHash {
    std::size_t operator()(FileId id) const { return static_cast<std::size_t>(mixFileId(id)); }
};

// The longest prefix of `text` of at most `maxBytes` bytes that ends on a
// character boundary.  A byte that is not part of a well-formed UTF-8
// sequence counts as a character of its own, so foreign bytes are kept, not
// dropped.
std::string_view utf8Prefix(std::string_view text, std::size_t maxBytes);

// What the kernel writes after the path of a file removed while mapped.
inline constexpr std::string_view kDeletedMark = " (deleted)";

// The file's base name up to its first '.', before any cut.  Leading dots
// are skipped first (".profile" gives "profile"); the kernel's " (deleted)"
// after a removed file's path is left out, unless `markIsName`: the file's
// own name ends so.  Empty for a base name of nothing but dots.
std::string_view moduleStem(std::string_view path, bool markIsName = false);

// The name a file asks for: its stem cut to kModuleNameBytes, or "?" when
// the stem is empty.
std::string_view askedName(std::string_view path, bool markIsName = false);
std::string moduleNameForPath(std::string_view path);

// The handle a file asks for: nonzero, at most 0x7FFF (so it prints as a
// positive 16-bit number), from the file's identity alone.
std::uint16_t preferredHandle(FileId id);

// The device number as one value, from the major and minor numbers that both
// the maps text and the PROCMAP_QUERY ioctl report.
constexpr std::uint64_t deviceNumber(std::uint32_t major, std::uint32_t minor) {
    return (static_cast<std::uint64_t>(major) << 32) | minor;
}

}  // namespace platform::toolhelp
