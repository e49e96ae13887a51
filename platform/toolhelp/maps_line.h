// One line of /proc/PID/maps, taken apart without allocating:
//   start-end perms offset major:minor inode   path
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "toolhelp/module_rules.h"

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
// backslash is not escaped, so the text of a name holding a literal "\012"
// is that of a name with a newline there.  This reading takes every \012
// for a newline.
std::string_view decodeMapsPath(std::string_view path, std::string &out);

// Tells which file a path names, where the text alone cannot.
class PathCheck {
public:
    // Whether `path` (decoded) names the file `id` for the process whose
    // maps are being read.
    virtual bool names(std::string_view path, FileId id) const = 0;

protected:
    ~PathCheck() = default;
};

// The same, for the mapping of file `id`: where the text holds \012, the
// readings of its first kAmbiguousEscapes escapes (each a newline or the
// four characters as they stand) are tried, newlines first, until `check`
// says one names the file.  When none does (a removed file, one the check
// cannot reach), every \012 is a newline.
inline constexpr unsigned kAmbiguousEscapes = 4;
std::string_view decodeMapsPath(std::string_view path, std::string &out, FileId id, const PathCheck &check);

}  // namespace platform::toolhelp
