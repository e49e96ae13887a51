// A /proc of the test's own: links to the real entries of the processes it
// is given, so that a scan of it reads the kernel's maps of those alone,
// whatever else the machine runs.  A process that ends leaves its link
// dangling, as its entry would go from /proc.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "temp_tree.h"

class ProcView {
public:
    bool valid() const { return tree_.valid(); }
    std::string root() const { return tree_.root().string(); }

    // `pid`'s entry, listed under its own number or under `as`.
    void add(pid_t pid) { add(pid, pid); }
    void add(pid_t pid, long as) {
        std::filesystem::create_directory_symlink("/proc/" + std::to_string(pid), tree_.root() / std::to_string(as));
    }

private:
    TempTree tree_;
};
