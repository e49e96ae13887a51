// One line of /proc/PID/maps, taken apart without allocating:
//   start-end perms offset major:minor inode   path
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::toolhelp {

struct MapsLine {
    bool executable = false;
    std::uint32_t deviceMajor = 0;
    std::uint32_t deviceMinor = 0;
    std::uint64_t inode = 0;
    // As the kernel shows it: newlines escaped as \012, a removed file
    // followed by " (deleted)".  Empty for an anonymous mapping.
    std::string_view path;
};

// The fields of `line` (without its newline), or nothing when it is not a
// well-formed maps line.  `path` points into `line`.
std::optional<MapsLine> parseMapsLine(std::string_view line);

// Undoes the kernel's escaping of `path` into `out` (replacing what `out`
// held) and returns it.  The kernel escapes only the newline, as \012; a
// backslash is not escaped, so a file whose name holds a literal "\012"
// cannot be told from one with a newline.
std::string_view decodeMapsPath(std::string_view path, std::string &out);

}  // namespace platform::toolhelp
