// The censuses of a scan's threads merged into one list of files, as one
// census of every process would have counted them: usage adds up and the
// least path wins (docs/toolhelp.md, Threads).
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "toolhelp/host_threads.h"
#include "toolhelp/module_census.h"

namespace platform::toolhelp {

class ScanWorkers;

class CensusMerge {
public:
    // Empties `censuses` into the list of the files they counted, in no
    // particular order.  Few files are merged on the calling thread into
    // the first census; more are merged shard by shard on `workers`, one
    // shard for each census: thread k takes from every census the files
    // whose identity hashes to shard k.  `workers` must have run as many
    // threads as there are censuses.
    std::vector<ScannedFile> merge(std::span<ModuleCensus *const> censuses, ScanWorkers *workers);

    // Drops what the merges keep from scan to scan.
    void clear() { shards_.clear(); }

private:
    // One thread's shard: kept from scan to scan, as the censuses are.
    struct alignas(kCacheLine) Shard {
        ModuleCensus merged;
        std::vector<ScannedFile> files;
    };

    std::vector<std::unique_ptr<Shard>> shards_;
};

}  // namespace platform::toolhelp
