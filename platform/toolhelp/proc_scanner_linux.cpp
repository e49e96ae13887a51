// Everything that talks to the Linux kernel: /proc's directory, the maps
// files and the PROCMAP_QUERY ioctl.

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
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

struct DirectoryCloser {
    void operator()(DIR *dir) const { ::closedir(dir); }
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

}  // namespace

// One thread's share: its buffers and its census of the processes it read.
struct ProcScanner::Lane {
    MapsBuffers buffers;
    ModuleCensus census;
    std::size_t processesRead = 0;
};

// What the threads of one scan share.  Each takes the next chunk of
// processes through `next`; nothing is locked while the kernel answers.
struct ProcScanner::Round {
    int root;
    const std::vector<PidName> &pids;
    MapsReader asked;
    std::atomic<MapsReader> &reader;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> queryMissing{false};

    void work(Lane &lane) {
        for (;;) {
            const std::size_t begin = next.fetch_add(kChunk, std::memory_order_relaxed);
            if (begin >= pids.size()) return;
            const std::size_t end = std::min(begin + kChunk, pids.size());
            for (std::size_t i = begin; i < end; ++i) {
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
    : options_(std::move(options)), reader_(options_.reader) {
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

Result<std::vector<ModuleRecord>> ProcScanner::scan() {
    const FileDescriptor root(::open(options_.procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid())
        return Failure{"cannot open " + options_.procRoot + ": " + std::strerror(errno)};

    std::vector<PidName> pids;
    if (!options_.pids.empty()) {
        pids.reserve(options_.pids.size());
        for (const int pid : options_.pids) {
            PidName &name = pids.emplace_back();
            const auto written = std::to_chars(name.text, name.text + sizeof name.text, pid);
            name.length = static_cast<std::uint8_t>(written.ptr - name.text);
        }
    } else {
        const int listing = ::dup(root.get());
        std::unique_ptr<DIR, DirectoryCloser> dir(listing >= 0 ? ::fdopendir(listing) : nullptr);
        if (!dir) {
            if (listing >= 0) ::close(listing);
            return Failure{"cannot list " + options_.procRoot + ": " + std::strerror(errno)};
        }
        while (const dirent *entry = ::readdir(dir.get())) {
            const std::string_view name = entry->d_name;
            if (!isPidName(name)) continue;
            PidName &pid = pids.emplace_back();
            std::memcpy(pid.text, name.data(), name.size());
            pid.length = static_cast<std::uint8_t>(name.size());
        }
    }

    // No more threads than there are chunks to hand out.
    const std::size_t chunks = (pids.size() + kChunk - 1) / kChunk;
    const std::size_t count = std::clamp<std::size_t>(chunks, 1, threadsWanted());
    for (std::size_t i = 0; i < count; ++i) lane(i).processesRead = 0;
    Round round{root.get(), pids, options_.reader, reader_};
    if (count == 1) {
        round.work(lane(0));
    } else {
        if (!workers_) workers_ = std::make_unique<ScanWorkers>(threadsWanted() - 1);
        workers_->run(count, [&](std::size_t index) { round.work(*lanes_[index]); });
    }

    threadsUsed_ = count;
    threadsThatRead_ = 0;
    ModuleCensus &census = lanes_[0]->census;
    for (std::size_t i = 0; i < count; ++i) {
        if (lanes_[i]->processesRead > 0) ++threadsThatRead_;
        if (i > 0) census.absorb(lanes_[i]->census);
    }
    std::vector<ModuleRecord> records = census.takeRecords(registry_);
    if (round.queryMissing.load(std::memory_order_relaxed)) return Failure{"this kernel has no PROCMAP_QUERY ioctl"};
    return records;
}

}  // namespace platform::toolhelp
