/*
 * Reads another process's memory and CPU figures from /proc, and runs a child that is driven by
 * lines over two pipes. A caller starts the child, sends it commands, and waits for its reply to a
 * ping before measuring, so that the figures include the work asked for. The readers return
 * nothing when the process has gone or the field is absent. The child object owns the parent's
 * pipe ends and the process itself, and its destructor releases them.
 */
#include "support/process_watch.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

extern char **environ;

namespace bench {

std::optional<std::uint64_t> statusBytes(pid_t pid, const std::string &field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The colon is part of the match, so a field name that merely begins another one does not
        // match it.
        if (line.compare(0, field.size() + 1, field + ":") != 0) continue;
        std::istringstream rest(line.substr(field.size() + 1));
        std::uint64_t kib = 0;
        if (rest >> kib) return kib * 1024;
    }
    return std::nullopt;
}

std::optional<double> cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return std::nullopt;
    // The command name is in parentheses and may hold blanks: count from after it.
    const auto close = text.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int number = 3; number <= 13; ++number) fields >> field;
    if (!(fields >> utime >> stime)) return std::nullopt;
    return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

platform::Result<std::unique_ptr<ChildProcess>> ChildProcess::start(const std::vector<std::string> &argv) {
    int in[2], out[2];
    // Close-on-exec keeps the original descriptors out of the child, which gets only the copies
    // made by dup2. Otherwise it would hold the write end of its own input and never see that
    // input end.
    if (::pipe2(in, O_CLOEXEC) != 0) return platform::Failure{std::strerror(errno)};
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return platform::Failure{std::strerror(errno)};
    }
    // From here on the object closes the parent's two ends, also on a failed start; the child's
    // two ends are closed by hand below.
    std::unique_ptr<ChildProcess> child(new ChildProcess);
    child->toChild_ = in[1];
    child->fromChild_ = out[0];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char *> args;
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    const int failed = ::posix_spawnp(&child->pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (failed != 0) {
        // The pid is unspecified after a failed spawn; -1 stops the destructor from killing and
        // waiting for some other process.
        child->pid_ = -1;
        return platform::Failure{"cannot start " + argv[0] + ": " + std::strerror(failed)};
    }
    return child;
}

ChildProcess::~ChildProcess() {
    if (toChild_ >= 0) ::close(toChild_);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (fromChild_ >= 0) ::close(fromChild_);
}

bool ChildProcess::send(const std::string &line) {
    const std::string text = line + "\n";
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::write(toChild_, text.data() + sent, text.size() - sent);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> ChildProcess::settled() {
    if (!send("ping")) return std::nullopt;
    std::string line;
    for (;;) {
        // One byte at a time, so that nothing after the awaited line is taken from the pipe and
        // lost to the next call.
        char c;
        const ssize_t n = ::read(fromChild_, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        if (c != '\n') {
            line += c;
            continue;
        }
        // "pong 12" gives "12", skipping the blank; a bare "pong" gives an empty string, which
        // differs from the nothing of a closed pipe.
        if (line.rfind("pong", 0) == 0) return line.substr(line.size() > 4 ? 5 : 4);
        line.clear();
    }
}

}  // namespace bench
