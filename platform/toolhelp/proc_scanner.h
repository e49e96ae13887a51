// Reads the module list of this host from /proc: every readable process's
// executable file mappings, gathered by ModuleCensus.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/result.h"
#include "toolhelp/module_census.h"
#include "toolhelp/module_registry.h"
#include "toolhelp/module_snapshot.h"

namespace platform::toolhelp {

enum class MapsReader {
    Automatic,  // the PROCMAP_QUERY ioctl where the kernel has it, else the text
    Text,       // read and parse /proc/PID/maps
    Query,      // ask /proc/PID/maps with the PROCMAP_QUERY ioctl
};

struct ProcScanOptions {
    std::string procRoot = "/proc";
    MapsReader reader = MapsReader::Automatic;
    std::vector<int> pids;  // when not empty, only these processes
};

class ProcScanner {
public:
    explicit ProcScanner(ProcScanOptions options = {});
    ~ProcScanner();
    ProcScanner(const ProcScanner &) = delete;
    ProcScanner &operator=(const ProcScanner &) = delete;

    // The module list as it is now.  A process that exits or denies access
    // during the scan is left out.  Files keep their names and handles from
    // one scan of this scanner to the next (ModuleRegistry).  Fails when procRoot cannot be read, or
    // when MapsReader::Query was asked for and the kernel lacks the ioctl.
    Result<std::vector<ModuleRecord>> scan();

    // The reader in use: Text or Query once a scan has met a process,
    // Automatic before.
    MapsReader reader() const { return reader_; }

private:
    struct Buffers;

    ProcScanOptions options_;
    MapsReader reader_;
    ModuleCensus census_;
    ModuleRegistry registry_;  // every file this scanner has seen
    std::unique_ptr<Buffers> buffers_;  // reused from scan to scan
};

}  // namespace platform::toolhelp
