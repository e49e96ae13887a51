// Everything that talks to the Linux kernel: /proc's directory, the maps
// files and the PROCMAP_QUERY ioctl.

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "toolhelp/proc_scanner.h"
#include "toolhelp/procmap_query_linux.h"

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

}  // namespace

struct ProcScanner::Buffers {
    struct Pending {
        std::uint32_t deviceMajor, deviceMinor;
        std::uint64_t inode;
        std::size_t nameStart, nameLength;
    };

    std::vector<char> text = std::vector<char>(64 * 1024);
    std::vector<char> name = std::vector<char>(kQueryNameBytes);
    std::vector<Pending> pending;  // one process's query answers, kept until it is complete
    std::string names;             // their names, back to back

    // The whole maps text of `fd`, or nothing when reading fails part way.
    std::optional<std::string_view> readAll(int fd) {
        std::size_t used = 0;
        for (;;) {
            if (used == text.size()) text.resize(text.size() * 2);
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

ProcScanner::ProcScanner(ProcScanOptions options)
    : options_(std::move(options)),
      reader_(options_.reader),
      buffers_(std::make_unique<Buffers>()) {
    std::sort(options_.pids.begin(), options_.pids.end());
    options_.pids.erase(std::unique(options_.pids.begin(), options_.pids.end()), options_.pids.end());
}

ProcScanner::~ProcScanner() = default;

Result<std::vector<ModuleRecord>> ProcScanner::scan() {
    const FileDescriptor root(::open(options_.procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid())
        return Failure{"cannot open " + options_.procRoot + ": " + std::strerror(errno)};

    bool queryMissing = false;
    // One process: its maps file opened relative to the root, read by the
    // reader in use.  Failing to open or read means it exited or denies us.
    const auto scanProcess = [&](std::string_view pid) {
        // "PID/maps", put together by hand: snprintf cost more than the ioctl.
        constexpr std::string_view suffix = "/maps";
        char relative[32];
        if (pid.size() + suffix.size() >= sizeof relative) return;
        std::memcpy(relative, pid.data(), pid.size());
        std::memcpy(relative + pid.size(), suffix.data(), suffix.size());
        relative[pid.size() + suffix.size()] = '\0';
        const FileDescriptor maps(::openat(root.get(), relative, O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (!maps.valid()) return;
        census_.beginProcess();
        if (reader_ != MapsReader::Text) {
            switch (buffers_->query(maps.get())) {
            case QueryOutcome::Done:
                reader_ = MapsReader::Query;
                for (const auto &p : buffers_->pending)
                    census_.addMapping(p.deviceMajor, p.deviceMinor, p.inode,
                                       std::string_view(buffers_->names).substr(p.nameStart, p.nameLength),
                                       PathForm::Raw);
                return;
            case QueryOutcome::Unsupported:
                if (options_.reader == MapsReader::Query) {
                    queryMissing = true;
                    return;
                }
                reader_ = MapsReader::Text;
                break;
            case QueryOutcome::Failed:
                break;  // a name too long for the ioctl, or the process went: try the text
            }
        }
        if (const auto text = buffers_->readAll(maps.get())) census_.addMapsText(*text);
    };

    if (!options_.pids.empty()) {
        for (const int pid : options_.pids) {
            if (queryMissing) break;
            scanProcess(std::to_string(pid));
        }
    } else {
        const int listing = ::dup(root.get());
        std::unique_ptr<DIR, DirectoryCloser> dir(listing >= 0 ? ::fdopendir(listing) : nullptr);
        if (!dir) {
            if (listing >= 0) ::close(listing);
            return Failure{"cannot list " + options_.procRoot + ": " + std::strerror(errno)};
        }
        while (const dirent *entry = ::readdir(dir.get())) {
            if (queryMissing) break;
            if (isPidName(entry->d_name)) scanProcess(entry->d_name);
        }
    }

    std::vector<ModuleRecord> records = census_.takeRecords(registry_);
    if (queryMissing) return Failure{"this kernel has no PROCMAP_QUERY ioctl"};
    return records;
}

}  // namespace platform::toolhelp
