// What a scan could not read (docs/toolhelp.md, "What a scan could not
// read"): the counts each of its threads keeps, and how they become the
// scan's ScanShortfall, or its failure when it read nothing at all.
#pragma once

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>

#include "toolhelp/module_snapshot.h"

namespace platform::toolhelp {

// The errors that say a process could not be read for want of something
// this process may get back (descriptors, memory), not that it went.
inline bool lacksResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

// One thread's counts of the processes it met.
struct ReadCounts {
    std::size_t processesRead = 0;
    std::size_t processesUnread = 0;  // for want of descriptors or memory
    int unreadError = 0;              // why the first of them could not be read
    std::size_t processesCut = 0;     // read to a bound, the rest passed over

    void unread(int error) {
        if (processesUnread++ == 0) unreadError = error;
    }
};

// Adds one thread's counts to the scan's shortfall; the error of the first
// thread that had an unread process stands.
void addCounts(ScanShortfall &shortfall, const ReadCounts &counts);

// Why a scan of every process of `procRoot` that listed `listed` and read
// `read` of them gives no list; nothing when it read some.  Every /proc
// lists the process that reads it: a listing of none, or none read, is a
// /proc that cannot be read, not a machine without modules.
std::optional<std::string> nothingRead(const std::string &procRoot, std::size_t listed, std::size_t read,
                                       const ScanShortfall &shortfall);

}  // namespace platform::toolhelp
