// A scan from start to end: /proc opened and listed, its processes read on
// the scanner's threads, those short of descriptors tried again, the
// threads' censuses merged and the files named.  The parts live apart:
// process_queue.h lists and shares out the processes, process_reader_linux.h
// reads one, open_maps_files.h keeps the maps files for the next scan,
// census_merge.h merges the censuses, scan_shortfall.h counts what could
// not be read.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "toolhelp/census_merge.h"
#include "toolhelp/file_descriptor.h"
#include "toolhelp/host_threads.h"
#include "toolhelp/open_maps_files.h"
#include "toolhelp/path_checks_linux.h"
#include "toolhelp/proc_scanner.h"
#include "toolhelp/process_queue.h"
#include "toolhelp/process_reader_linux.h"
#include "toolhelp/scan_shortfall.h"
#include "toolhelp/scan_workers.h"

namespace platform::toolhelp {

namespace {

// A thread more pays for waking it (and, the first time, starting it) once
// it has about this many processes to read.
constexpr std::size_t kProcessesPerThread = 32;

// One pass of the threads over a scan's processes.
struct ScanPass {
    ProcessQueue &queue;
    ProcessReader &reader;
    // A process left for later (this one, while a scan runs ahead), and
    // whether the listing had it.
    std::optional<PidName> deferred{};
    std::atomic<bool> deferredListed{false};

    // One thread's part: chunk after chunk, until the queue is done.
    void work(ReaderState &state) {
        state.restart();
        for (;;) {
            const ProcessQueue::Chunk chunk = queue.take();
            if (chunk.count == 0) return;
            for (std::size_t i = chunk.begin; i < chunk.begin + chunk.count; ++i) {
                if (reader.queryMissing()) return;
                if (deferred && queue[i] == *deferred) {
                    deferredListed.store(true, std::memory_order_relaxed);
                    continue;
                }
                reader.read(state, queue[i]);
            }
        }
    }
};

}  // namespace

// A scan's processes read: what complete() needs to make them a list.
struct ProcScanner::Reading {
    explicit Reading(FileDescriptor directory) : root(std::move(directory)) {}

    FileDescriptor root;
    std::size_t threads = 0;   // that read; 0 when the scan failed before reading
    std::size_t listed = 0;    // processes listed (or asked for)
    bool ownDeferred = false;  // this process is listed and still to be read
    std::optional<std::string> failure;
};

ProcScanner::ProcScanner(ProcScanOptions options)
    : options_(std::move(options)),
      reader_(options_.reader),
      queue_(std::make_unique<ProcessQueue>()),
      merge_(std::make_unique<CensusMerge>()) {
    // Made here, on the thread that makes the scanner: see OpenMapsFiles.
    if (options_.reader != MapsReader::Text) openMaps_ = std::make_unique<OpenMapsFiles>();
    std::sort(options_.pids.begin(), options_.pids.end());
    options_.pids.erase(std::unique(options_.pids.begin(), options_.pids.end()), options_.pids.end());
}

ProcScanner::~ProcScanner() {
    if (ahead_.joinable()) ahead_.join();
}

std::size_t ProcScanner::threadsWanted() const {
    const std::size_t wanted = options_.threads != 0 ? options_.threads : usableCpus();
    return std::clamp<std::size_t>(wanted, 1, kMaxScanThreads);
}

std::size_t ProcScanner::threadsFor(std::size_t processes) const {
    return std::clamp<std::size_t>((processes + kProcessesPerThread - 1) / kProcessesPerThread, 1, threadsWanted());
}

ReaderState &ProcScanner::readerState(std::size_t index) {
    while (readers_.size() <= index) readers_.push_back(std::make_unique<ReaderState>());
    return *readers_[index];
}

Result<std::vector<ModuleRecord>> ProcScanner::scan() {
    shortfall_ = {};
    auto records = [&]() -> Result<std::vector<ModuleRecord>> {
        if (namingLost_) return Failure{"out of memory earlier, while naming the modules: names are no longer sure"};
        try {
            if (ahead_.joinable()) {
                ahead_.join();
                if (aheadFailure_) std::rethrow_exception(std::exchange(aheadFailure_, nullptr));
                return complete(*std::exchange(aheadReading_, nullptr));
            }
            return complete(*readProcesses(false));
        } catch (const std::bad_alloc &) {
            // What the threads held may be half made: they start afresh.
            // The registry's names may be half given: no later list can
            // trust them.
            readers_.clear();
            merge_->clear();
            openMaps_.reset();
            if (naming_) namingLost_ = true;
            naming_ = false;
            return Failure{"out of memory"};
        }
    }();
    if (!records) shortfall_.failure = records.reason();
    return records;
}

void ProcScanner::scanAhead() {
    if (ahead_.joinable()) return;
    // Its helpers inherit the mask: signals stay with the program's thread.
    const SignalShield shield;
    try {
        ahead_ = std::thread([this] {
            try {
                aheadReading_ = readProcesses(true);
            } catch (...) {
                aheadFailure_ = std::current_exception();
            }
        });
    } catch (const std::system_error &) {
        // No thread: the next scan reads on its caller's.
    }
}

// Lists the processes and reads them on the threads.  `deferOwn` leaves
// this process's own maps for complete() to read.
std::unique_ptr<ProcScanner::Reading> ProcScanner::readProcesses(bool deferOwn) {
    auto done =
        std::make_unique<Reading>(FileDescriptor(::open(options_.procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    Reading &reading = *done;
    if (!reading.root.valid()) {
        reading.failure = "cannot open " + options_.procRoot + ": " + std::strerror(errno);
        return done;
    }
    ProcessQueue &queue = *queue_;
    queue.restart();
    bool listing = false;  // more of the directory to list
    if (!options_.pids.empty()) {
        for (const int pid : options_.pids) queue.add(pidName(pid));
        queue.publish(true);
    } else {
        // How many threads are worth waking: the last scan's count says, or
        // on the first scan the listing until there is work for all of them.
        const std::size_t enough = lastProcesses_ ? 1 : threadsWanted() * kProcessesPerThread;
        if (!queue.listFrom(reading.root.get(), enough)) {
            reading.failure = "cannot list " + options_.procRoot + ": " + std::strerror(errno);
            return done;
        }
        listing = !queue.complete();
    }
    const std::size_t expected = std::max(queue.listed(), listing ? lastProcesses_.value_or(0) : 0);
    OpenMapsFiles *kept = nullptr;
    if (openMaps_ && reader_.load(std::memory_order_relaxed) != MapsReader::Text) {
        openMaps_->beginScan(expected);
        kept = openMaps_.get();
    }
    ProcessReader reader{reading.root.get(), options_.reader, reader_, kept};
    ScanPass pass{queue, reader};
    if (deferOwn) pass.deferred = pidName(::getpid());

    std::size_t count = threadsFor(expected);
    bool listed = true;
    const int rest = listing ? reading.root.get() : -1;
    for (std::size_t i = 0; i < count; ++i) readerState(i);
    if (count == 1) {
        if (rest >= 0) listed = queue.listFrom(rest, SIZE_MAX);
        pass.work(*readers_[0]);
    } else {
        if (!workers_) workers_ = std::make_unique<ScanWorkers>(threadsWanted() - 1);
        // The caller lists the rest of the directory, then reads too.
        count = workers_->run(count, [&](std::size_t index) {
            if (index == 0 && rest >= 0) listed = queue.listFrom(rest, SIZE_MAX);
            pass.work(*readers_[index]);
        });
    }
    lastProcesses_ = queue.listed();
    reading.threads = count;
    reading.listed = queue.listed();
    retryShortOfResources(reading.root.get(), count);
    reading.ownDeferred = pass.deferredListed.load(std::memory_order_relaxed);
    if (reader.queryMissing())
        reading.failure = "this kernel has no PROCMAP_QUERY ioctl";
    else if (!listed)
        reading.failure = "cannot list " + options_.procRoot + ": " + std::strerror(errno);
    return done;
}

// The processes that could not be opened for want of descriptors or memory
// while every thread read: tried again one at a time, with the kept files
// given back first.  Those that still cannot be read are counted.
void ProcScanner::retryShortOfResources(int root, std::size_t threads) {
    std::vector<std::pair<PidName, int>> retry;
    for (std::size_t i = 0; i < threads; ++i) {
        std::vector<std::pair<PidName, int>> &mine = readers_[i]->retry;
        retry.insert(retry.end(), mine.begin(), mine.end());
        mine.clear();
    }
    if (retry.empty()) return;
    if (openMaps_) openMaps_->giveBack();
    ReaderState &state = *readers_[0];
    ProcessReader reader{root, options_.reader, reader_, nullptr};
    for (const auto &entry : retry) {
        reader.read(state, entry.first);
        if (!state.retry.empty()) state.counts.unread(state.retry.back().second);
        state.retry.clear();
    }
}

// Reads this process if that was left for now, merges the threads'
// censuses and names the files.
Result<std::vector<ModuleRecord>> ProcScanner::complete(Reading &reading) {
    const std::size_t count = reading.threads;
    if (count == 0) return Failure{reading.failure.value_or("nothing was read")};
    if (reading.ownDeferred) {
        ProcessReader own{reading.root.get(), options_.reader, reader_, openMaps_.get()};
        own.read(*readers_[0], pidName(::getpid()));
        if (own.queryMissing() && !reading.failure) reading.failure = "this kernel has no PROCMAP_QUERY ioctl";
    }
    if (openMaps_) {
        // Kept files serve only the query reader.
        if (reader_.load(std::memory_order_relaxed) == MapsReader::Text)
            openMaps_.reset();
        else
            openMaps_->endScan();
    }

    threadsUsed_ = count;
    threadsThatRead_ = 0;
    std::array<ModuleCensus *, kMaxScanThreads> censuses{};
    for (std::size_t i = 0; i < count; ++i) {
        if (readers_[i]->counts.processesRead > 0) ++threadsThatRead_;
        censuses[i] = &readers_[i]->census;
    }
    std::vector<ScannedFile> files = merge_->merge(std::span(censuses.data(), count), workers_.get());
    const bool lookUp = options_.lookUpPaths == PathLookups::On ||
                        (options_.lookUpPaths == PathLookups::Automatic && options_.procRoot == "/proc");
    const HostPathLookup lookup(workers_.get(), count);
    naming_ = true;
    std::vector<ModuleRecord> records = registry_.recordsFor(std::move(files), lookUp ? &lookup : nullptr);
    naming_ = false;
    if (reading.failure) return Failure{*reading.failure};

    std::size_t read = 0;
    for (std::size_t i = 0; i < count; ++i) {
        read += readers_[i]->counts.processesRead;
        addCounts(shortfall_, readers_[i]->counts);
    }
    shortfall_.filesLeftOut = registry_.leftOut();
    if (options_.pids.empty())
        if (auto why = nothingRead(options_.procRoot, reading.listed, read, shortfall_)) return Failure{std::move(*why)};
    return records;
}

}  // namespace platform::toolhelp
