// Which file a path names on this host, asked of the file system: from a
// process's own root, where its maps text is ambiguous (ProcessRootCheck),
// and where this program runs, to tell a file from one of another mount
// namespace shown under the same path (HostPathLookup).
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "toolhelp/maps_line.h"
#include "toolhelp/path_lookup.h"

namespace platform::toolhelp {

class ScanWorkers;

// Answers for one process which file an ambiguous path of its maps text
// names: looked up from the process's own root (/proc/PID/root), so that a
// process in another mount namespace or a chroot is asked about its own
// files.
class ProcessRootCheck final : public PathCheck {
public:
    // `procRoot` is open on /proc, `pid` a directory in it.
    ProcessRootCheck(int procRoot, std::string_view pid) : procRoot_(procRoot), pid_(pid) {}

    bool names(std::string_view path, FileId id) const override;

private:
    int procRoot_;
    std::string_view pid_;
};

// Answers the registry's questions with a lookup where this program runs;
// many questions at once are shared among the scan's threads (a first scan
// asks about every file, about a microsecond each).  Neither an automount
// nor a network file system's server is woken for them.  A lookup that
// cannot tell (a folder this process may not search, a path too long for
// one call) does not hold it against the file: only a path that leads
// nowhere or to another file does.
class HostPathLookup final : public PathLookup {
public:
    // On up to `threads` of `workers` (none: the calling thread alone).
    HostPathLookup(ScanWorkers *workers, std::size_t threads) : workers_(workers), threads_(threads) {}

    void answer(std::span<PathQuestion> questions) const override;

private:
    ScanWorkers *workers_;
    std::size_t threads_;
};

}  // namespace platform::toolhelp
