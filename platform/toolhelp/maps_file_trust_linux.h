// What a maps file answers for, from its process's /proc/PID/stat: found
// before a file that may be kept is opened, and checked again each time a
// kept file is reused (docs/toolhelp.md, "Kept maps files";
// open_maps_files.h keeps the files).
#pragma once

#include <atomic>
#include <optional>

#include "toolhelp/open_maps_files.h"
#include "toolhelp/process_queue.h"

namespace platform::toolhelp {

// One scan's checks; the threads of the scan share it.
class MapsFileTrustCheck {
public:
    // `root` is open on the scan's /proc.
    explicit MapsFileTrustCheck(int root) : root_(root) {}

    // What a maps file of `pid` opened after this call answers for, from
    // the process's flags now; nothing when they cannot be read, and the
    // file is then not kept.  Flags read before the open are what make it
    // sound: memory made by an exec at or before this moment is the
    // process's own, and a later exec ends it.
    std::optional<MapsFileTrust> ofNextFile(const PidName &pid);

    enum class KeptFile {
        Stale,  // no longer answers for the process: opened afresh
        Empty,  // a kernel thread's that still lives: nothing to read
        Ask,    // answers for the process's memory: ask it
    };
    // What the file kept for `pid` is worth now.
    KeptFile check(const PidName &pid, const OpenMapsFiles::Kept &file) const;

private:
    int root_;
    std::atomic<int> ours_{-1};  // whether the ids under root_ are this process's own; -1 until needed
};

}  // namespace platform::toolhelp
