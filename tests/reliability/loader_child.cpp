/*
 * Forks and execs the probe loader over two pipes, reads one status byte back, then kills and
 * reaps it on destruction.
 */
#include "loader_child.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace reliability {

LoaderChild::LoaderChild(const std::vector<std::string> &libraries, int uid, int gid) {
    int toChild[2], fromChild[2];
    // Close-on-exec, so that no later child holds this one's pipes open.
    if (pipe2(toChild, O_CLOEXEC) != 0) return;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return;
    }
    std::vector<char *> argv{const_cast<char *>(RELIABILITY_PROBE_LOADER)};
    for (const std::string &library : libraries) argv.push_back(const_cast<char *>(library.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // dup2 leaves close-on-exec off the copies, so these two ends survive execv.
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        // The uid goes last, since giving up root also ends the right to change groups.
        if (uid >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(gid)) != 0 ||
                         setuid(static_cast<uid_t>(uid)) != 0))
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(toChild[0]);
    // Without this close, the read below would block forever if the child exited before writing.
    close(fromChild[1]);
    stdin_ = toChild[1];
    char status = 0;
    loaded_ = pid_ > 0 && read(fromChild[0], &status, 1) == 1 && status == 'R';
    close(fromChild[0]);
}

LoaderChild::~LoaderChild() {
    if (stdin_ >= 0) close(stdin_);
    // After a failed fork pid_ is -1, which kill takes as every process it may signal.
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

}  // namespace reliability
