// Everything that talks to the Linux kernel: /proc's directory, the maps
// files and the PROCMAP_QUERY ioctl.

#include <dirent.h>
#include <fcntl.h>
#include <linux/kcmp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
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
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "toolhelp/host_threads.h"
#include "toolhelp/open_maps_files.h"
#include "toolhelp/proc_scanner.h"
#include "toolhelp/procmap_query_linux.h"
#include "toolhelp/scan_workers.h"
#include "toolhelp/task_stat.h"

namespace platform::toolhelp {

namespace {

// d_path() fails beyond PATH_MAX, so this holds every name the ioctl gives.
constexpr std::size_t kQueryNameBytes = 4096;

// The most of one process's memory map that is read: far more than any
// real process has (one at the kernel's default limit of 65,530 mappings
// writes about 10 MiB of text), so that a file that never ends (a made-up
// /proc whose maps is /dev/zero) is read to here and the process counted
// as cut.
constexpr std::size_t kMaxMapsBytes = std::size_t{64} << 20;
constexpr std::size_t kMaxQueryAnswers = 1'000'000;
// A maps line holds a path of at most PATH_MAX bytes, each newline in it
// written as four; a longer line is no kernel's, and is passed over.
constexpr std::size_t kMaxMapsLine = std::size_t{64} << 10;
// The text is read in pieces of this much, with room for a line not yet whole.
constexpr std::size_t kTextPiece = std::size_t{64} << 10;

// The errors that say the process could not be read for want of something
// this process may get back (descriptors, memory), not that it went.
bool lacksResources(int error) { return error == EMFILE || error == ENFILE || error == ENOMEM; }

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(FileDescriptor &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }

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
    Cut,          // more than kMaxQueryAnswers or kMaxMapsBytes of names: the first of them were returned
    NoMemory,     // no memory map: a kernel thread, or gone or exec'd since the file was opened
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

    std::vector<char> text;  // made on first use: the query reader needs none
    std::vector<char> name = std::vector<char>(kQueryNameBytes);
    std::vector<Pending> pending;  // one process's query answers, kept until it is complete
    std::string names;             // their names, back to back

    enum class TextOutcome { Done, Cut, Failed };

    // Reads the maps text of `fd` piece by piece, handing `lines` each run
    // of whole lines as it comes, at most kMaxMapsBytes in all (Cut beyond,
    // and when a line longer than kMaxMapsLine was passed over).  Failed,
    // with errno set, when a read fails; what came before it was handed on.
    template <typename Lines>
    TextOutcome readLines(int fd, Lines &&lines) {
        if (text.size() < kTextPiece + kMaxMapsLine) text.resize(kTextPiece + kMaxMapsLine);
        std::size_t held = 0;  // the start of a line not yet whole, at the front
        std::size_t total = 0;
        bool skipping = false;  // within a line too long: dropped up to its newline
        bool cut = false;
        for (;;) {
            if (total >= kMaxMapsBytes) return TextOutcome::Cut;
            const ssize_t got = ::read(fd, text.data() + held, text.size() - held);
            if (got < 0) {
                if (errno == EINTR) continue;
                return TextOutcome::Failed;
            }
            if (got == 0) {
                if (held > 0) lines(std::string_view(text.data(), held));
                return cut ? TextOutcome::Cut : TextOutcome::Done;
            }
            total += static_cast<std::size_t>(got);
            std::string_view piece(text.data(), held + static_cast<std::size_t>(got));
            if (skipping) {
                const std::size_t end = piece.find('\n');
                if (end == std::string_view::npos) {
                    held = 0;
                    continue;
                }
                piece.remove_prefix(end + 1);
                skipping = false;
            }
            const std::size_t last = piece.rfind('\n');
            if (last != std::string_view::npos) {
                lines(piece.substr(0, last + 1));
                piece.remove_prefix(last + 1);
            }
            if (piece.size() >= kMaxMapsLine) {
                skipping = cut = true;
                held = 0;
            } else {
                std::memmove(text.data(), piece.data(), piece.size());
                held = piece.size();
            }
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
                // No memory map at all (a kernel thread, a process that
                // exited): nothing to read as text either.
                if (errno == ESRCH && address == 0 && pending.empty()) return QueryOutcome::NoMemory;
                // Only the first answer tells whether the kernel knows the
                // ioctl; later the same errors mean the walk went wrong.
                if ((errno == ENOTTY || errno == EINVAL) && address == 0 && pending.empty())
                    return QueryOutcome::Unsupported;
                return QueryOutcome::Failed;
            }
            const std::size_t length = ::strnlen(name.data(), std::min<std::size_t>(q.vma_name_size, name.size()));
            if (pending.size() == kMaxQueryAnswers || names.size() + length > kMaxMapsBytes) return QueryOutcome::Cut;
            pending.push_back({q.dev_major, q.dev_minor, q.inode, names.size(), length});
            names.append(name.data(), length);
            if (q.vma_end <= address) return QueryOutcome::Failed;  // no progress: never spin
            address = q.vma_end;
        }
    }
};

// Answers for one process which file an ambiguous path of its maps text
// names: looked up from the process's own root, so that a process in
// another mount namespace or a chroot is asked about its own files.
class ProcessRootCheck final : public PathCheck {
public:
    ProcessRootCheck(int procRoot, std::string_view pid) : procRoot_(procRoot), pid_(pid) {}

    bool names(std::string_view path, FileId id) const override {
        std::string relative(pid_);
        relative += "/root";
        relative += path;  // it starts with '/'
        struct stat status {};
        if (::fstatat(procRoot_, relative.c_str(), &status, 0) != 0) return false;
        return FileId{deviceNumber(major(status.st_dev), minor(status.st_dev)), status.st_ino} == id;
    }

private:
    int procRoot_;
    std::string_view pid_;
};

// Whether `path`, looked up in this process's mount namespace, is the file
// `id`.  Neither an automount nor a network file system's server is woken
// for it.  A lookup that cannot tell (a folder this process may not search,
// a path too long for one call) does not hold it against the file: only a
// path that leads nowhere or to another file does.
bool namesHere(const std::string &path, FileId id) {
    struct statx status {};
    if (::statx(AT_FDCWD, path.c_str(), AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, STATX_INO, &status) != 0)
        return errno != ENOENT && errno != ENOTDIR;
    return FileId{deviceNumber(status.stx_dev_major, status.stx_dev_minor), status.stx_ino} == id;
}

// Below this many paths to look up, the caller looks them up alone.
constexpr std::size_t kParallelLookups = 256;

// Answers the registry's questions on the scan's threads: the first scan
// looks up every file, about a microsecond each.
class HostPathLookup final : public PathLookup {
public:
    HostPathLookup(ScanWorkers *workers, std::size_t lanes) : workers_(workers), lanes_(lanes) {}

    void answer(std::span<PathQuestion> questions) const override {
        std::atomic<std::size_t> next{0};
        const auto work = [&](std::size_t) {
            std::string path;  // NUL-terminated for the call
            for (;;) {
                const std::size_t begin = next.fetch_add(kChunk, std::memory_order_relaxed);
                if (begin >= questions.size()) return;
                for (std::size_t i = begin; i < std::min(begin + kChunk, questions.size()); ++i) {
                    path.assign(questions[i].path);
                    questions[i].names = namesHere(path, questions[i].id);
                }
            }
        };
        if (workers_ == nullptr || lanes_ < 2 || questions.size() < kParallelLookups)
            work(0);
        else
            workers_->run(lanes_, work);
    }

private:
    static constexpr std::size_t kChunk = 32;
    ScanWorkers *workers_;
    std::size_t lanes_;
};

// A process directory's name as the listing gave it, or a requested process
// id written out: "PID/maps" is put together from it.
struct PidName {
    char text[12];
    std::uint8_t length;
    int number;

    bool operator==(const PidName &other) const {
        return length == other.length && std::memcmp(text, other.text, length) == 0;
    }
};

PidName pidName(int pid) {
    PidName name{};
    const auto written = std::to_chars(name.text, name.text + sizeof name.text, pid);
    name.length = static_cast<std::uint8_t>(written.ptr - name.text);
    name.number = pid;
    return name;
}

// "PID/FILE" relative to the root, put together by hand: snprintf cost more
// than the ioctl.
struct PidPath {
    PidPath(const PidName &pid, std::string_view file) {
        std::memcpy(text, pid.text, pid.length);
        text[pid.length] = '/';
        std::memcpy(text + pid.length + 1, file.data(), file.size());
        text[pid.length + 1 + file.size()] = '\0';
    }
    char text[sizeof PidName::text + 8];
};

// What the process's /proc/PID/stat says now; nothing when it cannot be
// read (the process went, or a made-up tree has no such file).
std::optional<TaskStat> readTaskStat(int root, const PidName &pid) {
    const FileDescriptor file(::openat(root, PidPath(pid, "stat").text, O_RDONLY | O_CLOEXEC));
    if (!file.valid()) return std::nullopt;
    // Field 22 ends within the first 600 bytes, whatever the name.
    char text[1024];
    ssize_t got;
    do got = ::read(file.get(), text, sizeof text);
    while (got < 0 && errno == EINTR);
    if (got <= 0) return std::nullopt;
    return parseTaskStat(std::string_view(text, static_cast<std::size_t>(got)));
}

// Whether the two processes are known to have memories of their own.  kcmp
// may be missing or refused; they may then share one.
bool memoriesDiffer(int pid, int other) {
    const long order = ::syscall(SYS_kcmp, pid, other, KCMP_VM, 0, 0);
    return order == 1 || order == 2;
}

// Whether the process ids under `root` are this process's own (it is this
// namespace's /proc, not a view of it or another namespace's), as kcmp
// takes them.
bool idsAreOurs(int root) {
    char target[16];
    const ssize_t length = ::readlinkat(root, "self", target, sizeof target);
    int pid = 0;
    return length > 0 && std::from_chars(target, target + length, pid).ptr == target + length && pid == ::getpid();
}

// A kernel thread's maps file reads as empty while the thread lives, and
// fails (ESRCH) once it has gone.
bool threadLives(int fd) {
    char byte;
    ssize_t got;
    do got = ::read(fd, &byte, 1);
    while (got < 0 && errno == EINTR);
    return got == 0;
}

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

// Below this many files in all the lanes' censuses, the caller merges them
// alone: waking the threads for it would cost more.
constexpr std::size_t kParallelMerge = 4096;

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
        PidName pid{};
        std::memcpy(pid.text, name.data(), name.size());
        pid.length = static_cast<std::uint8_t>(name.size());
        // Ten digits may exceed an int: such a process has no kept file.
        if (std::from_chars(name.data(), name.data() + name.size(), pid.number).ec != std::errc{}) pid.number = 0;
        return add(pid);
    }

    bool add(const PidName &pid) {
        if (listed == kMaxBlocks * kBlockNames) return false;
        std::unique_ptr<PidName[]> &block = blocks[listed / kBlockNames];
        if (!block) block = std::make_unique<PidName[]>(kBlockNames);
        block[listed % kBlockNames] = pid;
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

// A scan's reading, done: what complete() needs to make it a list.
struct ProcScanner::Reading {
    explicit Reading(FileDescriptor directory) : root(std::move(directory)) {}

    FileDescriptor root;
    std::size_t lanes = 0;     // that read; 0 when the scan failed before reading
    std::size_t listed = 0;    // processes listed (or asked for)
    bool ownDeferred = false;  // this process is listed and still to be read
    std::optional<std::string> failure;
};

// One thread's share: its buffers and its census of the processes it read,
// then its shard of every census merged.
struct ProcScanner::Lane {
    MapsBuffers buffers;
    ModuleCensus census;
    std::size_t processesRead = 0;
    // Processes whose maps file could not be opened for want of
    // descriptors or memory, to be tried again once the threads are done,
    // and those read only in part (Reading's counts).
    std::vector<std::pair<PidName, int>> starved;  // with the error
    std::size_t processesUnread = 0;
    int unreadError = 0;
    std::size_t processesCut = 0;

    void unread(int error) {
        if (processesUnread++ == 0) unreadError = error;
    }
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
    // A process left for later (this one, while a scan runs ahead), and
    // whether the listing had it.
    std::optional<PidName> deferred{};
    std::atomic<bool> deferredListed{false};
    // The maps files kept from the last scan, when the query reader may be in use.
    OpenMapsFiles *kept = nullptr;
    // idsAreOurs(root), found when first needed: -1 until then.
    std::atomic<int> ours{-1};

    void work(Lane &lane) {
        lane.census.clear();
        lane.processesRead = 0;
        lane.starved.clear();
        lane.processesUnread = 0;
        lane.unreadError = 0;
        lane.processesCut = 0;
        for (;;) {
            const std::size_t begin = next.fetch_add(kChunk, std::memory_order_relaxed);
            const std::size_t count = pids.await(begin);
            if (count == 0) return;
            for (std::size_t i = begin; i < begin + count; ++i) {
                if (queryMissing.load(std::memory_order_relaxed)) return;
                if (deferred && pids[i] == *deferred) {
                    deferredListed.store(true, std::memory_order_relaxed);
                    continue;
                }
                scanProcess(lane, pids[i]);
            }
        }
    }

    // One process: its kept maps file, or its maps file opened relative to
    // the root, read by the reader in use.  Failing to open or read means it
    // exited or denies us.
    void scanProcess(Lane &lane, const PidName &pid) {
        std::optional<MapsFileTrust> trust;  // set when the file opened below may be kept
        if (kept != nullptr && reader.load(std::memory_order_relaxed) != MapsReader::Text) {
            if (const OpenMapsFiles::Kept file = kept->find(pid.number); file.fd >= 0) {
                if (readKept(lane, pid, file)) return;
                // It exited, called exec (a new memory, perhaps another
                // process under the same id) or the walk failed: afresh.
                kept->forget(pid.number);
            } else if (file.denied) {
                // Its file was denied to the last scan: while it still is,
                // its flags are not worth reading.
                if (!FileDescriptor(openMaps(pid)).valid()) {
                    if (lacksResources(errno)) lane.starved.emplace_back(pid, errno);
                    return;
                }
                kept->forget(pid.number);
            }
            if (kept->hasRoom()) trust = trustOfNextFile(pid);
        }
        FileDescriptor maps(openMaps(pid));
        if (!maps.valid()) {
            if (lacksResources(errno))
                lane.starved.emplace_back(pid, errno);
            else if (trust && (errno == EACCES || errno == EPERM))
                kept->deny(pid.number);
            return;
        }
        ++lane.processesRead;
        if (trust && trust->kind == MapsFileTrust::NoMemory) {
            // A kernel thread: nothing to read, now or in any later scan.
            if (kept->keep(pid.number, maps.get(), *trust)) maps.release();
            return;
        }
        lane.census.beginProcess();
        if (reader.load(std::memory_order_relaxed) != MapsReader::Text) {
            switch (const QueryOutcome outcome = lane.buffers.query(maps.get())) {
            case QueryOutcome::Done:
            case QueryOutcome::Cut:
                addAnswers(lane);
                if (outcome == QueryOutcome::Cut) ++lane.processesCut;
                if (trust && kept->keep(pid.number, maps.get(), *trust)) maps.release();
                [[fallthrough]];
            case QueryOutcome::NoMemory: {
                // Automatic becomes Query; a Text that another thread chose stays.
                MapsReader automatic = MapsReader::Automatic;
                reader.compare_exchange_strong(automatic, MapsReader::Query, std::memory_order_relaxed);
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
        const ProcessRootCheck check(root, std::string_view(pid.text, pid.length));
        switch (lane.buffers.readLines(maps.get(), [&](std::string_view lines) { lane.census.addMapsText(lines, &check); })) {
        case MapsBuffers::TextOutcome::Done:
            break;
        case MapsBuffers::TextOutcome::Cut:
            ++lane.processesCut;
            break;
        case MapsBuffers::TextOutcome::Failed:
            // Part of it may be counted already: it cannot be read again.
            if (lacksResources(errno)) lane.unread(errno);
            break;  // else it exited, or went on with exec, while it was read
        }
    }

    int openMaps(const PidName &pid) const {
        return ::openat(root, PidPath(pid, "maps").text, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    }

    // Reads `pid` through the file kept for it; false when the file no
    // longer answers for the process.
    bool readKept(Lane &lane, const PidName &pid, const OpenMapsFiles::Kept &file) {
        switch (file.trust.kind) {
        case MapsFileTrust::NoMemory:
            if (!threadLives(file.fd)) return false;
            ++lane.processesRead;
            return true;
        case MapsFileTrust::UntilExec:
            // Still the child that shared its parent's memory, with no
            // exec since; once it has called exec, the file is its parent's.
            if (const auto stat = readTaskStat(root, pid);
                !stat || (stat->flags & kTaskForkedNoExec) == 0 || stat->startTime != file.trust.startTime)
                return false;
            break;
        case MapsFileTrust::OwnMemory:
            break;
        }
        const QueryOutcome outcome = lane.buffers.query(file.fd);
        if (outcome != QueryOutcome::Done && outcome != QueryOutcome::Cut) return false;
        ++lane.processesRead;
        lane.census.beginProcess();
        addAnswers(lane);
        if (outcome == QueryOutcome::Cut) ++lane.processesCut;
        return true;
    }

    // What a maps file of `pid` opened after this call answers for, from
    // the process's flags now; nothing when they cannot be read, and the
    // file is then not kept.  Flags read before the open are what make it
    // sound: memory made by an exec at or before this moment is the
    // process's own, and a later exec ends it.
    std::optional<MapsFileTrust> trustOfNextFile(const PidName &pid) {
        const auto stat = readTaskStat(root, pid);
        if (!stat) return std::nullopt;
        if ((stat->flags & kTaskKernelThread) != 0) return MapsFileTrust{MapsFileTrust::NoMemory};
        if ((stat->flags & kTaskForkedNoExec) == 0) return MapsFileTrust{MapsFileTrust::OwnMemory};
        // No exec since its fork.  A child of fork() has a copy of its own;
        // one of vfork() or clone(CLONE_VM) shares its parent's, which
        // outlives the child's exec.
        int idsOurs = ours.load(std::memory_order_relaxed);
        if (idsOurs < 0) ours.store(idsOurs = idsAreOurs(root), std::memory_order_relaxed);
        if (idsOurs == 1 && memoriesDiffer(pid.number, stat->parent)) return MapsFileTrust{MapsFileTrust::OwnMemory};
        return MapsFileTrust{MapsFileTrust::UntilExec, stat->startTime};
    }

    static void addAnswers(Lane &lane) {
        const std::string_view names = lane.buffers.names;
        for (const auto &p : lane.buffers.pending)
            lane.census.addMapping(p.deviceMajor, p.deviceMinor, p.inode, names.substr(p.nameStart, p.nameLength),
                                   PathForm::Raw);
    }
};

ProcScanner::ProcScanner(ProcScanOptions options)
    : options_(std::move(options)), reader_(options_.reader), feed_(std::make_unique<PidFeed>()) {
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
    shortfall_ = {};
    auto records = [&]() -> Result<std::vector<ModuleRecord>> {
        if (namingLost_) return Failure{"out of memory earlier, while naming the modules: names are no longer sure"};
        try {
            if (ahead_.joinable()) {
                ahead_.join();
                if (aheadFailure_) std::rethrow_exception(std::exchange(aheadFailure_, nullptr));
                return complete(*std::exchange(aheadReading_, nullptr));
            }
            return complete(*read(false));
        } catch (const std::bad_alloc &) {
            // What the threads held may be half made: they start afresh.
            // The registry's names may be half given: no later list can
            // trust them.
            lanes_.clear();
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
                aheadReading_ = read(true);
            } catch (...) {
                aheadFailure_ = std::current_exception();
            }
        });
    } catch (const std::system_error &) {
        // No thread: the next scan reads on its caller's.
    }
}

// Lists the processes and reads them on the lanes.  `deferOwn` leaves this
// process's own maps for complete() to read.
std::unique_ptr<ProcScanner::Reading> ProcScanner::read(bool deferOwn) {
    auto done =
        std::make_unique<Reading>(FileDescriptor(::open(options_.procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)));
    Reading &reading = *done;
    if (!reading.root.valid()) {
        reading.failure = "cannot open " + options_.procRoot + ": " + std::strerror(errno);
        return done;
    }
    PidFeed &feed = *feed_;
    feed.restart();
    bool listing = false;  // more of the directory to list
    if (!options_.pids.empty()) {
        for (const int pid : options_.pids) feed.add(pidName(pid));
        feed.publish(true);
    } else {
        // How many threads are worth waking: the last scan's count says, or
        // on the first scan the listing until there is work for all of them.
        const std::size_t enough = lastProcesses_ ? 1 : threadsWanted() * kProcessesPerThread;
        if (!list(reading.root.get(), enough)) {
            reading.failure = "cannot list " + options_.procRoot + ": " + std::strerror(errno);
            return done;
        }
        listing = (feed.published.load(std::memory_order_relaxed) & PidFeed::kComplete) == 0;
    }
    const std::size_t expected = std::max(feed.listed, listing ? lastProcesses_.value_or(0) : 0);
    Round round{reading.root.get(), feed, options_.reader, reader_};
    if (deferOwn) round.deferred = pidName(::getpid());
    if (openMaps_ && reader_.load(std::memory_order_relaxed) != MapsReader::Text) {
        openMaps_->beginScan(expected);
        round.kept = openMaps_.get();
    }

    std::size_t count = lanesFor(expected);
    bool listed = true;
    const int rest = listing ? reading.root.get() : -1;
    for (std::size_t i = 0; i < count; ++i) lane(i);
    if (count == 1) {
        if (rest >= 0) listed = list(rest, SIZE_MAX);
        round.work(*lanes_[0]);
    } else {
        if (!workers_) workers_ = std::make_unique<ScanWorkers>(threadsWanted() - 1);
        // The caller lists the rest of the directory, then reads too.
        count = workers_->run(count, [&](std::size_t index) {
            if (index == 0 && rest >= 0) listed = list(rest, SIZE_MAX);
            round.work(*lanes_[index]);
        });
    }
    lastProcesses_ = feed.listed;
    reading.lanes = count;
    reading.listed = feed.listed;
    retryStarved(reading.root.get(), count);
    reading.ownDeferred = round.deferredListed.load(std::memory_order_relaxed);
    if (round.queryMissing.load(std::memory_order_relaxed))
        reading.failure = "this kernel has no PROCMAP_QUERY ioctl";
    else if (!listed)
        reading.failure = "cannot list " + options_.procRoot + ": " + std::strerror(errno);
    return done;
}

// The processes that could not be opened for want of descriptors or memory
// while every thread read: tried again one at a time, with the kept files
// given back first.  Those that still cannot be read are counted.
void ProcScanner::retryStarved(int root, std::size_t lanes) {
    std::vector<std::pair<PidName, int>> starved;
    for (std::size_t i = 0; i < lanes; ++i) {
        std::vector<std::pair<PidName, int>> &mine = lanes_[i]->starved;
        starved.insert(starved.end(), mine.begin(), mine.end());
        mine.clear();
    }
    if (starved.empty()) return;
    if (openMaps_) openMaps_->giveBack();
    Lane &lane = *lanes_[0];
    Round retry{root, *feed_, options_.reader, reader_};
    for (const auto &entry : starved) {
        retry.scanProcess(lane, entry.first);
        if (!lane.starved.empty()) lane.unread(lane.starved.back().second);
        lane.starved.clear();
    }
}

std::size_t ProcScanner::lanesFor(std::size_t processes) const {
    return std::clamp<std::size_t>((processes + kProcessesPerThread - 1) / kProcessesPerThread, 1, threadsWanted());
}

// Reads this process if that was left for now, merges the lanes' censuses
// and names the files.
Result<std::vector<ModuleRecord>> ProcScanner::complete(Reading &reading) {
    const std::size_t count = reading.lanes;
    if (count == 0) return Failure{reading.failure.value_or("nothing was read")};
    if (reading.ownDeferred) {
        Round own{reading.root.get(), *feed_, options_.reader, reader_};
        own.kept = openMaps_.get();
        own.scanProcess(*lanes_[0], pidName(::getpid()));
        if (own.queryMissing.load(std::memory_order_relaxed) && !reading.failure)
            reading.failure = "this kernel has no PROCMAP_QUERY ioctl";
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
    std::size_t entries = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (lanes_[i]->processesRead > 0) ++threadsThatRead_;
        entries += lanes_[i]->census.size();
    }
    std::vector<ScannedFile> files;
    if (count <= 1 || entries < kParallelMerge) {
        // Few files: waking the threads costs more than the merge.
        ModuleCensus &whole = lane(0).census;
        for (std::size_t i = 1; i < count; ++i) whole.absorbShard(lanes_[i]->census, 0, 1);
        files = whole.takeFiles();
    } else {
        // Each thread merges one shard of every census: the files whose
        // identity hashes to it.
        workers_->run(count, [&](std::size_t shard) {
            Lane &mine = *lanes_[shard];
            mine.merged.clear();
            for (std::size_t i = 0; i < count; ++i) mine.merged.absorbShard(lanes_[i]->census, shard, count);
            mine.files = mine.merged.takeFiles();
        });
        std::size_t total = 0;
        for (std::size_t i = 0; i < count; ++i) total += lanes_[i]->files.size();
        files.reserve(total);
        for (std::size_t i = 0; i < count; ++i) {
            std::vector<ScannedFile> &shard = lanes_[i]->files;
            std::move(shard.begin(), shard.end(), std::back_inserter(files));
            shard.clear();
        }
    }
    const bool lookUp = options_.lookUpPaths == PathLookups::On ||
                        (options_.lookUpPaths == PathLookups::Automatic && options_.procRoot == "/proc");
    const HostPathLookup lookup(workers_.get(), count);
    naming_ = true;
    std::vector<ModuleRecord> records = registry_.recordsFor(std::move(files), lookUp ? &lookup : nullptr);
    naming_ = false;
    if (reading.failure) return Failure{*reading.failure};

    std::size_t read = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const Lane &lane = *lanes_[i];
        read += lane.processesRead;
        if (lane.processesUnread > 0 && shortfall_.processesUnread == 0) shortfall_.unreadError = lane.unreadError;
        shortfall_.processesUnread += lane.processesUnread;
        shortfall_.processesCut += lane.processesCut;
    }
    shortfall_.filesLeftOut = registry_.leftOut();
    // Every /proc lists this process at least: a listing of none, or none
    // read, is a /proc that cannot be read, not a machine without modules.
    if (options_.pids.empty() && reading.listed == 0) return Failure{options_.procRoot + " lists no processes"};
    if (options_.pids.empty() && read == 0) {
        std::string reason = "no process in " + options_.procRoot + " could be read";
        if (shortfall_.processesUnread > 0) reason += std::string(": ") + std::strerror(shortfall_.unreadError);
        return Failure{std::move(reason)};
    }
    return records;
}

}  // namespace platform::toolhelp
