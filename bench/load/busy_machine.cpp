/*
 * Builds a crowd of helper processes that hold copied libraries, and takes it all down again. A
 * start makes a temporary folder and two pipes, works out the library paths of each helper, and
 * spawns the helpers one at a time, waiting for a status byte from each. Taking turns lets them
 * share one ready pipe, since a byte read belongs to the helper just started. Later additions go
 * through the same copy and spawn steps.
 */
#include "load/busy_machine.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

extern char **environ;

namespace bench {

namespace {

// A module name of at most 9 bytes: prefix, number, letter.
std::string numbered(const char *prefix, int number, int part) {
    char name[32];
    // Group 23 with part 1 gives tvg00023b. Numbers from 100000 on would make the name longer than
    // 9 bytes, and parts beyond 25 run past the letter z.
    std::snprintf(name, sizeof name, "%s%05d%c", prefix, number, static_cast<char>('a' + part));
    return name;
}

std::filesystem::path temporaryRoot() {
    const char *tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

std::string lastError(const char *what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

BusyMachine::~BusyMachine() {
    for (const pid_t pid : pids_) ::kill(pid, SIGKILL);
    // A separate loop, so every helper has its signal before the first wait; the wait reaps them
    // and leaves no zombies.
    for (const pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
    for (const int fd : {input_.read, input_.write, ready_.read, ready_.write})
        if (fd >= 0) ::close(fd);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

platform::Result<std::unique_ptr<BusyMachine>> BusyMachine::start(const LoadShape &shape) {
    std::string folder = (temporaryRoot() / "tarvelin-load.XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr) return platform::Failure{lastError("mkdtemp")};
    // Owned from here on: an early return below runs the destructor, which stops the helpers
    // started so far and removes the folder.
    std::unique_ptr<BusyMachine> load(new BusyMachine(folder));
    int input[2], ready[2];
    // Close-on-exec keeps the write end out of the helpers; one that inherited it would keep its
    // own standard input from ever reaching its end.
    if (::pipe2(input, O_CLOEXEC) != 0) return platform::Failure{lastError("pipe")};
    load->input_ = {input[0], input[1]};
    if (::pipe2(ready, O_CLOEXEC) != 0) return platform::Failure{lastError("pipe")};
    load->ready_ = {ready[0], ready[1]};

    // With the default shape, helper 237 gets 4 files of tva00000, 4 of tvg00023 (237 / 10), 2 of
    // tvw00002 (237 / 100) and 2 of tvo00237, 12 in all. The 500 helpers together need 4 + 200 +
    // 10 + 1000 = 1214 files.
    for (int i = 0; i < shape.processes; ++i) {
        std::vector<std::string> paths;
        for (int k = 0; k < shape.sharedByAll; ++k) paths.push_back(load->library(numbered("tva", 0, k)));
        for (int k = 0; k < shape.perGroup; ++k)
            paths.push_back(load->library(numbered("tvg", i / shape.groupSize, k)));
        for (int k = 0; k < shape.perWide; ++k)
            paths.push_back(load->library(numbered("tvw", i / shape.wideSize, k)));
        for (int k = 0; k < shape.ownEach; ++k) paths.push_back(load->library(numbered("tvo", i, k)));
        if (auto started = load->spawn(paths); !started) return platform::Failure{started.reason()};
    }
    return load;
}

platform::Result<std::size_t> BusyMachine::addNewcomers(int processes, int librariesEach) {
    std::size_t brought = 0;
    // The member counter runs on across calls, so a later call never reuses a tvn name. After a
    // failure, the newcomers already started stay until the destructor.
    for (int i = 0; i < processes; ++i, ++newcomers_) {
        std::vector<std::string> paths;
        for (int k = 0; k < librariesEach; ++k) paths.push_back(library(numbered("tvn", newcomers_, k)));
        if (auto started = spawn(paths); !started) return platform::Failure{started.reason()};
        brought += paths.size();
    }
    return brought;
}

std::string BusyMachine::library(const std::string &name) {
    const std::filesystem::path path = folder_ / (name + ".so");
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        // A copy, not a link: a module is a file of its own (device and inode).
        if (!std::filesystem::copy_file(BENCH_MODULE, path, error)) return {};
        // Counts distinct files, not uses: a library shared by 500 helpers adds one.
        ++libraries_;
    }
    return path.string();
}

platform::Result<bool> BusyMachine::spawn(const std::vector<std::string> &paths) {
    for (const std::string &path : paths)
        if (path.empty()) return platform::Failure{"cannot copy " + std::string(BENCH_MODULE)};
    std::vector<char *> argv;
    argv.push_back(const_cast<char *>(BENCH_HOLDER));
    for (const std::string &path : paths) argv.push_back(const_cast<char *>(path.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate made by dup2 does not carry close-on-exec, so it survives into the helper
    // while the original closes.
    posix_spawn_file_actions_adddup2(&actions, input_.read, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ready_.write, STDOUT_FILENO);
    pid_t pid = -1;
    // The error number is the return value here, not errno, hence strerror(failed) below.
    const int failed = ::posix_spawn(&pid, BENCH_HOLDER, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return platform::Failure{"cannot start " + std::string(BENCH_HOLDER) + ": " + std::strerror(failed)};
    // Recorded before the wait, so the destructor also reaps a helper that reports failure.
    pids_.push_back(pid);

    char status = 0;
    ssize_t got;
    do got = ::read(ready_.read, &status, 1);
    while (got < 0 && errno == EINTR);
    if (got != 1) return platform::Failure{"a helper of the load ended before it was ready"};
    if (status != 'R') return platform::Failure{"a helper of the load could not map its libraries"};
    return true;
}

}  // namespace bench
