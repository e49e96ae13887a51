// Reading one process of a scan: through the maps file kept for it from the
// last scan, or a file opened afresh, by the reader in use, into the census
// and counts of the thread that reads it.
#pragma once

#include <atomic>
#include <optional>
#include <utility>
#include <vector>

#include "toolhelp/host_threads.h"
#include "toolhelp/maps_file_trust_linux.h"
#include "toolhelp/maps_readers_linux.h"
#include "toolhelp/module_census.h"
#include "toolhelp/open_maps_files.h"
#include "toolhelp/proc_scanner.h"
#include "toolhelp/process_queue.h"
#include "toolhelp/scan_shortfall.h"

namespace platform::toolhelp {

// What one thread reads processes with, kept from scan to scan: its
// readers' buffers, its census of the processes it read and its counts.
// Each has cache lines of its own (kCacheLine): the threads write their
// states at once.
struct alignas(kCacheLine) ReaderState {
    MapsTextReader text;
    MapsQueryReader query;
    ModuleCensus census;
    ReadCounts counts;
    // Processes whose maps file could not be opened for want of
    // descriptors or memory, with the error: tried again once every
    // thread is done.
    std::vector<std::pair<PidName, int>> retry;

    // Empties the census and the counts for the next scan.
    void restart() {
        census.clear();
        counts = {};
        retry.clear();
    }
};

// What the threads of one scan share to read processes with.  Nothing is
// locked while the kernel answers.
class ProcessReader {
public:
    // `root` is open on the scan's /proc; `asked` is the reader asked for,
    // `reader` the one in use, which the first process that answers
    // decides for every thread.  `kept`: the maps files kept from the last
    // scan, when the query reader may be in use.
    ProcessReader(int root, MapsReader asked, std::atomic<MapsReader> &reader, OpenMapsFiles *kept)
        : root_(root), asked_(asked), reader_(reader), kept_(kept), trust_(root) {}

    // Reads `pid` into `state`.  A process that cannot be opened or read
    // has exited or denies us, and is left out; one that could not be
    // opened for want of descriptors or memory goes to state.retry.
    void read(ReaderState &state, const PidName &pid);

    // Whether MapsReader::Query was asked for and the kernel lacks the
    // ioctl: the scan fails, and its threads stop reading.
    bool queryMissing() const { return queryMissing_.load(std::memory_order_relaxed); }

private:
    int openMaps(const PidName &pid) const;
    bool readKept(ReaderState &state, const PidName &pid, const OpenMapsFiles::Kept &file);
    void readText(ReaderState &state, const PidName &pid, int fd);

    int root_;
    MapsReader asked_;
    std::atomic<MapsReader> &reader_;
    OpenMapsFiles *kept_;
    std::atomic<bool> queryMissing_{false};
    MapsFileTrustCheck trust_;
};

}  // namespace platform::toolhelp
