// Whether the paths processes show for their files name those files where
// this program runs.  A process of another mount namespace (a container, a
// Flatpak or snap application, a service with a private /tmp) shows its
// files by the paths of its own namespace, which here may name another file
// or none at all.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "toolhelp/module_rules.h"

namespace platform::toolhelp {

// What a file's path is worth to the program's user.
enum class PathStanding : std::uint8_t {
    Here,       // the path names the file: the file is what its path says
    Deleted,    // removed while mapped (the kernel's " (deleted)"), memory files too
    Elsewhere,  // the path names another file here, or none
};

// Written after the path of a file whose path names another file or none
// where the program runs, as the kernel writes " (deleted)".
inline constexpr std::string_view kElsewhereMark = " (in another mount namespace)";

struct PathQuestion {
    std::string_view path;
    FileId id;
    bool names = false;  // the answer: `path`, looked up here, is the file `id`
};

class PathLookup {
public:
    virtual ~PathLookup() = default;
    // Answers every question; an implementation may answer many at once on
    // several threads.
    virtual void answer(std::span<PathQuestion> questions) const = 0;
};

}  // namespace platform::toolhelp
