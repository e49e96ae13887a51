// Reads the module list of this host from /proc: every readable process's
// executable file mappings, gathered by ModuleCensus.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/result.h"
#include "toolhelp/module_census.h"
#include "toolhelp/module_registry.h"
#include "toolhelp/module_snapshot.h"

namespace platform::toolhelp {

class CensusMerge;
class OpenMapsFiles;
class ProcessQueue;
class ScanWorkers;
struct ReaderState;

enum class MapsReader {
    Automatic,  // the PROCMAP_QUERY ioctl where the kernel has it, else the text
    Text,       // read and parse /proc/PID/maps
    Query,      // ask /proc/PID/maps with the PROCMAP_QUERY ioctl
};

// The most threads a scan uses, however many CPUs there are: past this the
// kernel's own locks gain little.
inline constexpr std::size_t kMaxScanThreads = 16;

// Whether a scan looks each file's path up where the program runs, to tell
// a file from one of another mount namespace shown under the same path
// (ModuleRegistry::recordsFor).  Automatic looks up on the real /proc,
// whose paths are this host's, not on a made tree.
enum class PathLookups { Automatic, On, Off };

struct ProcScanOptions {
    std::string procRoot = "/proc";
    MapsReader reader = MapsReader::Automatic;
    std::vector<int> pids;  // when not empty, only these processes
    // Threads that read /proc at once: 0 = one per CPU this process may run
    // on (at most kMaxScanThreads), 1 = the calling thread alone.
    std::size_t threads = 0;
    PathLookups lookUpPaths = PathLookups::Automatic;
};

class ProcScanner {
public:
    explicit ProcScanner(ProcScanOptions options = {});
    ~ProcScanner();
    ProcScanner(const ProcScanner &) = delete;
    ProcScanner &operator=(const ProcScanner &) = delete;

    // The module list as it is now.  A process that exits or denies access
    // during the scan is left out.  Files keep their names and handles from
    // one scan of this scanner to the next (ModuleRegistry).  Fails when
    // procRoot cannot be read, or when MapsReader::Query was asked for and
    // the kernel lacks the ioctl.
    //
    // With more than one thread, the processes are read on the scanner's
    // own worker threads (started by the first scan, joined when the scanner
    // goes), each with a census of its own; the censuses are merged before
    // the registry names the files, so the list is the one a single thread
    // would give.  The call returns when the list is complete.
    //
    // A process whose maps file cannot be opened for want of descriptors or
    // memory is tried again once the threads are done, with the kept files
    // given back; one that still cannot be read, and one whose memory map is
    // too long to read whole, is counted in shortfall(), with the files
    // left out for want of room (ModuleRegistry::leftOut).  Running out of
    // memory fails the scan; out of memory while naming, it fails every
    // later scan too, since the names can no longer be trusted.  A /proc
    // that lists no process, or none that can be read, is a failure.
    Result<std::vector<ModuleRecord>> scan();

    // What the last scan could not put in its list (its failure among them).
    const ScanShortfall &shortfall() const { return shortfall_; }

    // Begins the next scan on a thread of its own and returns at once; the
    // next scan() waits for it and returns its list.  Meanwhile the caller
    // may do other work: the program starts its presentation.  This
    // process's own maps are read last, by that scan() call, so that what
    // the process loaded in the meantime counts as it would have.
    void scanAhead();

    // The reader in use: Text or Query once a scan has met a process,
    // Automatic before.
    MapsReader reader() const { return reader_.load(std::memory_order_relaxed); }

    // The threads the last scan could use (1 before the first), and how many
    // of them read at least one process.
    std::size_t threadsUsed() const { return threadsUsed_; }
    std::size_t threadsThatRead() const { return threadsThatRead_; }

private:
    struct Reading;

    std::size_t threadsWanted() const;
    std::size_t threadsFor(std::size_t processes) const;
    ReaderState &readerState(std::size_t index);
    std::unique_ptr<Reading> readProcesses(bool deferOwn);
    void retryShortOfResources(int root, std::size_t threads);
    Result<std::vector<ModuleRecord>> complete(Reading &reading);

    ProcScanOptions options_;
    std::atomic<MapsReader> reader_;
    ModuleRegistry registry_;  // every file this scanner has seen
    bool naming_ = false;      // within registry_.recordsFor()
    bool namingLost_ = false;  // memory ran out there: its names are no longer sure
    ScanShortfall shortfall_;
    std::unique_ptr<ProcessQueue> queue_;                // the processes of a scan
    std::vector<std::unique_ptr<ReaderState>> readers_;  // one per thread, kept from scan to scan
    std::unique_ptr<CensusMerge> merge_;
    std::optional<std::size_t> lastProcesses_;  // listed by the last scan of the directory
    std::size_t threadsUsed_ = 1;
    std::size_t threadsThatRead_ = 0;
    std::unique_ptr<OpenMapsFiles> openMaps_;  // the maps files of the last scan, kept open
    std::unique_ptr<ScanWorkers> workers_;     // its threads end before the readers' states go
    // A scan begun by scanAhead(), until scan() takes it; joined first.
    std::unique_ptr<Reading> aheadReading_;
    std::exception_ptr aheadFailure_;
    std::thread ahead_;
};

}  // namespace platform::toolhelp
