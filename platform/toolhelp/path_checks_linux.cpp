#include "toolhelp/path_checks_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <string>

#include "toolhelp/module_rules.h"
#include "toolhelp/scan_workers.h"

namespace platform::toolhelp {

namespace {

// Below this many paths to look up, the caller looks them up alone.
constexpr std::size_t kParallelLookups = 256;
// The questions go out to the threads in chunks of this many.
constexpr std::size_t kLookupChunk = 32;

// Whether `path`, looked up in this process's mount namespace, is the file `id`.
bool namesHere(const std::string &path, FileId id) {
    struct statx status {};
    if (::statx(AT_FDCWD, path.c_str(), AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, STATX_INO, &status) != 0)
        return errno != ENOENT && errno != ENOTDIR;
    return FileId{deviceNumber(status.stx_dev_major, status.stx_dev_minor), status.stx_ino} == id;
}

}  // namespace

bool ProcessRootCheck::names(std::string_view path, FileId id) const {
    std::string relative(pid_);
    relative += "/root";
    relative += path;  // it starts with '/'
    struct stat status {};
    if (::fstatat(procRoot_, relative.c_str(), &status, 0) != 0) return false;
    return FileId{deviceNumber(major(status.st_dev), minor(status.st_dev)), status.st_ino} == id;
}

void HostPathLookup::answer(std::span<PathQuestion> questions) const {
    std::atomic<std::size_t> next{0};
    const auto work = [&](std::size_t) {
        std::string path;  // NUL-terminated for the call
        for (;;) {
            const std::size_t begin = next.fetch_add(kLookupChunk, std::memory_order_relaxed);
            if (begin >= questions.size()) return;
            for (std::size_t i = begin; i < std::min(begin + kLookupChunk, questions.size()); ++i) {
                path.assign(questions[i].path);
                questions[i].names = namesHere(path, questions[i].id);
            }
        }
    };
    if (workers_ == nullptr || threads_ < 2 || questions.size() < kParallelLookups)
        work(0);
    else
        workers_->run(threads_, work);
}

}  // namespace platform::toolhelp
