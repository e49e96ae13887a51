#include "toolhelp/maps_file_trust_linux.h"

#include <fcntl.h>
#include <linux/kcmp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <string_view>

#include "toolhelp/file_descriptor.h"
#include "toolhelp/task_stat.h"

namespace platform::toolhelp {

namespace {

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

}  // namespace

std::optional<MapsFileTrust> MapsFileTrustCheck::ofNextFile(const PidName &pid) {
    const auto stat = readTaskStat(root_, pid);
    if (!stat) return std::nullopt;
    if ((stat->flags & kTaskKernelThread) != 0) return MapsFileTrust{MapsFileTrust::NoMemory};
    if ((stat->flags & kTaskForkedNoExec) == 0) return MapsFileTrust{MapsFileTrust::OwnMemory};
    // No exec since its fork.  A child of fork() has a copy of its own;
    // one of vfork() or clone(CLONE_VM) shares its parent's, which
    // outlives the child's exec.
    int idsOurs = ours_.load(std::memory_order_relaxed);
    if (idsOurs < 0) ours_.store(idsOurs = idsAreOurs(root_), std::memory_order_relaxed);
    if (idsOurs == 1 && memoriesDiffer(pid.number, stat->parent)) return MapsFileTrust{MapsFileTrust::OwnMemory};
    return MapsFileTrust{MapsFileTrust::UntilExec, stat->startTime};
}

MapsFileTrustCheck::KeptFile MapsFileTrustCheck::check(const PidName &pid, const OpenMapsFiles::Kept &file) const {
    switch (file.trust.kind) {
    case MapsFileTrust::NoMemory:
        return threadLives(file.fd) ? KeptFile::Empty : KeptFile::Stale;
    case MapsFileTrust::UntilExec:
        // Still the child that shared its parent's memory, with no exec
        // since; once it has called exec, the file is its parent's.
        if (const auto stat = readTaskStat(root_, pid);
            !stat || (stat->flags & kTaskForkedNoExec) == 0 || stat->startTime != file.trust.startTime)
            return KeptFile::Stale;
        return KeptFile::Ask;
    case MapsFileTrust::OwnMemory:
        break;
    }
    return KeptFile::Ask;
}

}  // namespace platform::toolhelp
