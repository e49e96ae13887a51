/*
 * Goes through the numbered directories of /proc, opens each maps file it may read and passes the
 * descriptor to a callback, which either reads the text to its end or asks the kernel for one
 * mapping after another by ioctl. The callback's verdict decides whether the process counts, so a
 * maps file that opens but yields nothing is left out. Both measurements work in buffers the
 * Floors object keeps between calls, so two calls on one object must not overlap.
 */
#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "support/floors.h"
#include "toolhelp/procmap_query_linux.h"

namespace bench {

namespace {

using platform::toolhelp::procmap_query;
using platform::toolhelp::PROCMAP_QUERY;
using platform::toolhelp::PROCMAP_QUERY_COVERING_OR_NEXT_VMA;
using platform::toolhelp::PROCMAP_QUERY_FILE_BACKED_VMA;
using platform::toolhelp::PROCMAP_QUERY_VMA_EXECUTABLE;

bool isPid(const char *name) {
    if (*name == '\0') return false;
    for (; *name != '\0'; ++name)
        if (*name < '0' || *name > '9') return false;
    return true;
}

// Calls `visit(fd)` for every /proc/PID/maps that opens.
template <typename Visit>
std::size_t forEachMaps(Visit &&visit) {
    DIR *proc = ::opendir("/proc");
    if (proc == nullptr) return 0;
    const int root = ::dirfd(proc);
    std::size_t processes = 0;
    while (const dirent *entry = ::readdir(proc)) {
        if (!isPid(entry->d_name)) continue;
        char relative[sizeof entry->d_name + 8];
        std::snprintf(relative, sizeof relative, "%s/maps", entry->d_name);
        const int fd = ::openat(root, relative, O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        if (visit(fd)) ++processes;
        ::close(fd);
    }
    ::closedir(proc);
    return processes;
}

// The walk over one maps file: executable file-backed VMAs from address 0
// on; the number found, or -1 when the kernel refused the first question.
long queryAll(int fd, std::vector<char> &name) {
    long found = 0;
    std::uint64_t address = 0;
    for (;;) {
        // Zeroed anew each round: the kernel answers in this same structure, and what it left
        // there would otherwise go back as part of the next question.
        procmap_query q{};
        q.size = sizeof q;
        q.query_flags = PROCMAP_QUERY_COVERING_OR_NEXT_VMA | PROCMAP_QUERY_FILE_BACKED_VMA | PROCMAP_QUERY_VMA_EXECUTABLE;
        q.query_addr = address;
        q.vma_name_addr = reinterpret_cast<std::uintptr_t>(name.data());
        q.vma_name_size = static_cast<std::uint32_t>(name.size());
        if (::ioctl(fd, PROCMAP_QUERY, &q) != 0) {
            // ENOENT means that no further mapping matches, the normal end; a process with none
            // gives 0, not -1.
            if (errno == ENOENT) return found;
            return found == 0 && (errno == ENOTTY || errno == EINVAL) ? -1 : found;
        }
        ++found;
        // The end address is exclusive, so a mapping 0x1000-0x3000 leads to a question at 0x3000;
        // an end that did not move on would repeat the same question forever.
        if (q.vma_end <= address) return found;
        address = q.vma_end;
    }
}

}  // namespace

FloorCount Floors::text() {
    FloorCount count;
    count.processes = forEachMaps([&](int fd) {
        std::size_t used = 0;
        for (;;) {
            // A full buffer must grow first: a read of size 0 returns 0, which the loop takes for
            // the end of the file.
            if (used == buffer_.size()) buffer_.resize(buffer_.size() * 2);
            const ssize_t got = ::read(fd, buffer_.data() + used, buffer_.size() - used);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            used += static_cast<std::size_t>(got);
        }
        count.items += used;
        return used > 0;
    });
    return count;
}

FloorCount Floors::query() {
    FloorCount count;
    count.processes = forEachMaps([&](int fd) {
        const long found = queryAll(fd, name_);
        if (found > 0) count.items += static_cast<std::size_t>(found);
        return found > 0;
    });
    return count;
}

bool Floors::queryAvailable() {
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::vector<char> name(4096);
    const long found = queryAll(fd, name);
    ::close(fd);
    return found > 0;
}

}  // namespace bench
