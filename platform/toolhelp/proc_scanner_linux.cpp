// Everything that talks to the Linux kernel: /proc's directory, the maps
// files and the PROCMAP_QUERY ioctl.

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <atomic>
#include <charconv>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolhelp/host_threads.h"
#include "toolhelp/proc_scanner.h"
#include "toolhelp/procmap_query_linux.h"
#include "toolhelp/scan_workers.h"

namespace platform::toolhelp {

namespace {

// d_path() fails beyond PATH_MAX, so this holds every name the ioctl gives.
constexpr std::size_t kQueryNameBytes = 4096;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// A process directory's name: decimal digits only, as the kernel writes it.
bool isPidName(std::string_view name) {
    return !name.empty() && name.size() <= 10 &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

enum class QueryOutcome {
    Done,         // every executable file mapping was returned
    Unsupported,  // the kernel does not know the ioctl
    Failed,       // an answer the walk cannot go on from
};

// What one thread reads with, kept from scan to scan.
struct MapsBuffers {
    struct Pending {
        std::uint32_t deviceMajor, deviceMinor;
        std::uint64_t inode;
        std::size_t nameStart, nameLength;
    };

    std::vector<char> text;  // grows on first use: the query reader needs none
    std::vector<char> name = std::vector<char>(kQueryNameBytes);
    std::vector<Pending> pending;  // one process's query answers, kept until it is complete
    std::string names;             // their names, back to back

    // The whole maps text of `fd`, or nothing when reading fails part way.
    std::optional<std::string_view> readAll(int fd) {
        std::size_t used = 0;
        for (;;) {
            if (used == text.size()) text.resize(std::max<std::size_t>(64 * 1024, text.size() * 2));
            const ssize_t got = ::read(fd, text.data() + used, text.size() - used);
            if (got < 0) {
                if (errno == EINTR) continue;
                return std::nullopt;
            }
            if (got == 0) return std::string_view(text.data(), used);
            used += static_cast<std::size_t>(got);
        }
    }

    QueryOutcome query(int fd) {
        pending.clear();
        names.clear();
        std::uint64_t address = 0;
        for (;;) {
            procmap_query q{};
            q.size = sizeof q;
            q.query_flags = PROCMAP_QUERY_COVERING_OR_NEXT_VMA | PROCMAP_QUERY_FILE_BACKED_VMA |
                            PROCMAP_QUERY_VMA_EXECUTABLE;
            q.query_addr = address;
            q.vma_name_addr = reinterpret_cast<std::uintptr_t>(name.data());
            q.vma_name_size = static_cast<std::uint32_t>(name.size());
            if (::ioctl(fd, PROCMAP_QUERY, &q) != 0) {
                if (errno == EINTR) continue;
                if (errno == ENOENT) return QueryOutcome::Done;
                // Only the first answer tells whether the kernel knows the
                // ioctl; later the same errors mean the walk went wrong.
                if ((errno == ENOTTY || errno == EINVAL) && address == 0 && pending.empty())
                    return QueryOutcome::Unsupported;
                return QueryOutcome::Failed;
            }
            const std::size_t length = ::strnlen(name.data(), std::min<std::size_t>(q.vma_name_size, name.size()));
            pending.push_back({q.dev_major, q.dev_minor, q.inode, names.size(), length});
            names.append(name.data(), length);
            if (q.vma_end <= address) return QueryOutcome::Failed;  // no progress: never spin
            address = q.vma_end;
        }
    }
};

// A process directory's name as the listing gave it, or a requested process
// id written out: "PID/maps" is put together from it.
struct PidName {
    char text[12];
    std::uint8_t length;
};

// The processes of one scan go out to the threads in chunks of this many, so
// that a thread that met big processes does not hold up the others.
constexpr std::size_t kChunk = 8;

// A thread more pays for waking it (and, the first time, starting it) once
// it has about this many processes to read.
constexpr std::size_t kProcessesPerThread = 32;

// Names are kept in blocks that never move, so the threads read the first
// while the listing writes the next.  Room for Linux's highest process id
// (2^22); a made-up tree with more process directories is cut there.
constexpr std::size_t kBlockNames = 4096;
constexpr std::size_t kMaxBlocks = (std::size_t{1} << 22) / kBlockNames + 1;

// The directory is read in small batches, so that the threads can start on
// the first processes while the rest are being listed.
constexpr std::size_t kListingBytes = 4096;

}  // namespace

// The process names of one scan, handed to the threads while they are
// listed.  `published` counts the names that may be read, with kComplete
// set once the listing is done; a thread that has caught up with the
// listing sleeps on it.
struct ProcScanner::PidFeed {
    static constexpr std::uint32_t kComplete = std::uint32_t{1} << 31;

    std::unique_ptr<std::unique_ptr<PidName[]>[]> blocks = std::make_unique<std::unique_ptr<PidName[]>[]>(kMaxBlocks);
    std::size_t listed = 0;  // the listing's own count, published in batches
    std::atomic<std::uint32_t> published{0};
    std::vector<char> listing = std::vector<char>(kListingBytes);

    void restart() {
        listed = 0;
        published.store(0, std::memory_order_relaxed);
    }

    bool add(std::string_view name) {
        if (listed == kMaxBlocks * kBlockNames) return false;
        std::unique_ptr<PidName[]> &block = blocks[listed / kBlockNames];
        if (!block) block = std::make_unique<PidName[]>(kBlockNames);
        PidName &pid = block[listed % kBlockNames];
        std::memcpy(pid.text, name.data(), name.size());
        pid.length = static_cast<std::uint8_t>(name.size());
        ++listed;
        return true;
    }

    void publish(bool complete) {
        published.store(static_cast<std::uint32_t>(listed) | (complete ? kComplete : 0), std::memory_order_release);
        published.notify_all();
    }

    const PidName &operator[](std::size_t i) const { return blocks[i / kBlockNames][i % kBlockNames]; }

    // The names of `[begin, begin + kChunk)` that there are, once they are
    // published: how many, 0 when the listing ended before `begin`.
    std::size_t await(std::size_t begin) const {
        for (;;) {
            const std::uint32_t state = published.load(std::memory_order_acquire);
            const std::size_t ready = state & ~kComplete;
            if (ready >= begin + kChunk) return kChunk;
            if (state & kComplete) return ready > begin ? ready - begin : 0;
            published.wait(state, std::memory_order_acquire);
        }
    }
};

// One thread's share: its buffers and its census of the processes it read,
// then its shard of every census merged.
struct ProcScanner::Lane {
    MapsBuffers buffers;
    ModuleCensus census;
    std::size_t processesRead = 0;
    ModuleCensus merged;
    std::vector<ScannedFile> files;
};

// What the threads of one scan share.  Each takes the next chunk of
// processes through `next`; nothing is locked while the kernel answers.
struct ProcScanner::Round {
    int root;
    const PidFeed &pids;
    MapsReader asked;
    std::atomic<MapsReader> &reader;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> queryMissing{false};

    void work(Lane &lane) {
        lane.census.clear();
        lane.processesRead = 0;
        for (;;) {
            const std::size_t begin = next.fetch_add(kChunk, std::memory_order_relaxed);
            const std::size_t count = pids.await(begin);
            if (count == 0) return;
            for (std::size_t i = begin; i < begin + count; ++i) {
                if (queryMissing.load(std::memory_order_relaxed)) return;
                scanProcess(lane, pids[i]);
            }
        }
    }

    // One process: its maps file opened relative to the root, read by the
    // reader in use.  Failing to open or read means it exited or denies us.
    void scanProcess(Lane &lane, const PidName &pid) {
        // "PID/maps", put together by hand: snprintf cost more than the ioctl.
        constexpr std::string_view suffix = "/maps";
        char relative[sizeof pid.text + suffix.size() + 1];
        std::memcpy(relative, pid.text, pid.length);
        std::memcpy(relative + pid.length, suffix.data(), suffix.size());
        relative[pid.length + suffix.size()] = '\0';
        const FileDescriptor maps(::openat(root, relative, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (!maps.valid()) return;
        ++lane.processesRead;
        lane.census.beginProcess();
        if (reader.load(std::memory_order_relaxed) != MapsReader::Text) {
            switch (lane.buffers.query(maps.get())) {
            case QueryOutcome::Done: {
                // Automatic becomes Query; a Text that another thread chose stays.
                MapsReader automatic = MapsReader::Automatic;
                reader.compare_exchange_strong(automatic, MapsReader::Query, std::memory_order_relaxed);
                const std::string_view names = lane.buffers.names;
                for (const auto &p : lane.buffers.pending)
                    lane.census.addMapping(p.deviceMajor, p.deviceMinor, p.inode,
                                           names.substr(p.nameStart, p.nameLength), PathForm::Raw);
                return;
            }
            case QueryOutcome::Unsupported:
                if (asked == MapsReader::Query) {
                    queryMissing.store(true, std::memory_order_relaxed);
                    return;
                }
                reader.store(MapsReader::Text, std::memory_order_relaxed);
                break;
            case QueryOutcome::Failed:
                break;  // a name too long for the ioctl, or the process went: try the text
            }
        }
        if (const auto text = lane.buffers.readAll(maps.get())) lane.census.addMapsText(*text);
    }
};

ProcScanner::ProcScanner(ProcScanOptions options)
    : options_(std::move(options)), reader_(options_.reader), feed_(std::make_unique<PidFeed>()) {
    std::sort(options_.pids.begin(), options_.pids.end());
    options_.pids.erase(std::unique(options_.pids.begin(), options_.pids.end()), options_.pids.end());
}

ProcScanner::~ProcScanner() = default;

std::size_t ProcScanner::threadsWanted() const {
    const std::size_t wanted = options_.threads != 0 ? options_.threads : usableCpus();
    return std::clamp<std::size_t>(wanted, 1, kMaxScanThreads);
}

ProcScanner::Lane &ProcScanner::lane(std::size_t index) {
    while (lanes_.size() <= index) lanes_.push_back(std::make_unique<Lane>());
    return *lanes_[index];
}

// Lists the process directories of `directory` into the feed, publishing
// each batch as it comes; false when it cannot be read.  Stops after the
// batch that brings the count to `enough`.  Opening files relative to the
// directory does not move its offset, so the threads may do so meanwhile.
bool ProcScanner::list(int directory, std::size_t enough) {
    PidFeed &feed = *feed_;
    for (;;) {
        const ssize_t got = ::getdents64(directory, feed.listing.data(), feed.listing.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            feed.publish(true);
            return false;
        }
        if (got == 0) {
            feed.publish(true);
            return true;
        }
        for (ssize_t at = 0; at < got;) {
            dirent64 entry;
            // Entries are aligned for the kernel's struct; copy the head
            // rather than cast, then read the name in place.
            std::memcpy(&entry, feed.listing.data() + at, offsetof(dirent64, d_name));
            const char *name = feed.listing.data() + at + offsetof(dirent64, d_name);
            const std::string_view pid(name, ::strnlen(name, entry.d_reclen - offsetof(dirent64, d_name)));
            if (isPidName(pid) && !feed.add(pid)) {
                feed.publish(true);
                return true;
            }
            at += entry.d_reclen;
        }
        feed.publish(false);
        if (feed.listed >= enough) return true;
    }
}

Result<std::vector<ModuleRecord>> ProcScanner::scan() {
    const FileDescriptor root(::open(options_.procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid())
        return Failure{"cannot open " + options_.procRoot + ": " + std::strerror(errno)};

    PidFeed &feed = *feed_;
    feed.restart();
    bool listing = false;  // more of the directory to list
    if (!options_.pids.empty()) {
        for (const int pid : options_.pids) {
            char text[sizeof PidName::text];
            const auto written = std::to_chars(text, text + sizeof text, pid);
            feed.add(std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
        }
        feed.publish(true);
    } else {
        // How many threads are worth waking: the last scan's count says, or
        // on the first scan the listing until there is work for all of them.
        const std::size_t enough = lastProcesses_ ? 1 : threadsWanted() * kProcessesPerThread;
        if (!list(root.get(), enough))
            return Failure{"cannot list " + options_.procRoot + ": " + std::strerror(errno)};
        listing = (feed.published.load(std::memory_order_relaxed) & PidFeed::kComplete) == 0;
    }
    const std::size_t expected = std::max(feed.listed, listing ? lastProcesses_.value_or(0) : 0);
    Round round{root.get(), feed, options_.reader, reader_};
    auto records = finish(round, lanesFor(expected), listing ? root.get() : -1);
    lastProcesses_ = feed.listed;
    return records;
}

std::size_t ProcScanner::lanesFor(std::size_t processes) const {
    return std::clamp<std::size_t>((processes + kProcessesPerThread - 1) / kProcessesPerThread, 1, threadsWanted());
}

Result<std::vector<ModuleRecord>> ProcScanner::finish(Round &round, std::size_t count, int listing) {
    bool listed = true;
    ModuleCensus *whole = nullptr;
    std::vector<ScannedFile> files;
    if (count == 1) {
        if (listing >= 0) listed = list(listing, SIZE_MAX);
        round.work(lane(0));
        whole = &lanes_[0]->census;
    } else {
        for (std::size_t i = 0; i < count; ++i) lane(i);
        if (!workers_) workers_ = std::make_unique<ScanWorkers>(threadsWanted() - 1);
        // The caller lists the rest of the directory, then reads too.
        count = workers_->run(count, [&](std::size_t index) {
            if (index == 0 && listing >= 0) listed = list(listing, SIZE_MAX);
            round.work(*lanes_[index]);
        });
        // Each thread merges one shard of every census: the files whose
        // identity hashes to it.
        workers_->run(count, [&](std::size_t shard) {
            Lane &mine = *lanes_[shard];
            mine.merged.clear();
            for (std::size_t i = 0; i < count; ++i) mine.merged.absorbShard(lanes_[i]->census, shard, count);
            mine.files = mine.merged.takeFiles();
        });
    }

    threadsUsed_ = count;
    threadsThatRead_ = 0;
    for (std::size_t i = 0; i < count; ++i)
        if (lanes_[i]->processesRead > 0) ++threadsThatRead_;
    if (whole != nullptr) {
        files = whole->takeFiles();
    } else {
        std::size_t total = 0;
        for (std::size_t i = 0; i < count; ++i) total += lanes_[i]->files.size();
        files.reserve(total);
        for (std::size_t i = 0; i < count; ++i) {
            std::vector<ScannedFile> &shard = lanes_[i]->files;
            std::move(shard.begin(), shard.end(), std::back_inserter(files));
            shard.clear();
        }
    }
    std::vector<ModuleRecord> records = registry_.recordsFor(std::move(files));
    if (round.queryMissing.load(std::memory_order_relaxed)) return Failure{"this kernel has no PROCMAP_QUERY ioctl"};
    if (!listed) return Failure{"cannot list " + options_.procRoot + ": " + std::strerror(errno)};
    return records;
}

}  // namespace platform::toolhelp
