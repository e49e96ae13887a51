/*
 * Drives a private tmux server by running the tmux command once for each action. Methods build an
 * argument list, tmux() puts the session's socket name in front, and run() spawns the command and
 * returns what it printed. Nothing is pushed back from the pane, so waiting means capturing the
 * screen again and again until a condition holds. A command that fails is not reported: its exit
 * status is dropped, and callers see only its output, often an empty string.
 */
#include "tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <thread>

extern char **environ;

namespace terminal_test {

namespace {

// Variables that would send the program to a display, or make tmux think
// it runs inside another tmux.
constexpr const char *dropped[] = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "TMUX=", "TMUX_PANE=",
                                   "LANG=", "LC_ALL=", "LC_CTYPE=", "PS1=", "ENV="};

// Locale and prompt are dropped from the inherited variables and then added with fixed values, so
// each appears once. The constructor recognises the shell by this "$ " prompt, and UTF-8 lets
// multi-byte characters reach the captured screen.
std::vector<std::string> sessionEnvironment() {
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e) {
        bool keep = true;
        for (const char *prefix : dropped)
            if (std::strncmp(*e, prefix, std::strlen(prefix)) == 0) keep = false;
        if (keep) env.emplace_back(*e);
    }
    env.emplace_back("LANG=C.UTF-8");
    env.emplace_back("PS1=$ ");
    return env;
}

// The process id separates test programs running at the same time, the counter the sessions within
// one: process 4210 gets names ending in -4210-0, -4210-1 and so on.
std::string uniqueSocket() {
    static std::atomic<int> counter{0};
    return "tarvelin-terminal-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

// Runs a program with `arguments` and returns its standard output.
std::string run(const std::vector<std::string> &arguments) {
    int out[2];
    // Both ends close on exec, so the child keeps only the copy that dup2 makes as its standard
    // output.
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char *> argv;
    // The pointers borrow from `arguments`, and those in envp from envStrings, so both vectors
    // must stay unchanged until the spawn returns.
    for (const std::string &a : arguments) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStrings = sessionEnvironment();
    std::vector<char *> envp;
    for (std::string &e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The read ends only when no process holds the write end, which is why the parent closed its
    // own above. Reading comes before waitpid because a child with more output than the pipe holds
    // would block and never exit.
    std::string output;
    char buffer[4096];
    ssize_t n;
    while (spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    // pid is valid only after a successful spawn; waiting reaps the child so no zombie is left.
    if (spawned == 0) ::waitpid(pid, nullptr, 0);
    return output;
}

}  // namespace

TmuxSession::TmuxSession(int cols, int rows) : socket_(uniqueSocket()) {
    // /dev/null as the configuration file keeps the user's own tmux settings out of the tests.
    tmux({"-f", "/dev/null", "new-session", "-d", "-s", "t", "-x", std::to_string(cols), "-y", std::to_string(rows),
          "sh"});
    // The shell's prompt: "$", or "#" for root (capture-pane drops the blank after it).
    started_ = waitFor([](const std::string &s) { return !s.empty() && (s[0] == '$' || s[0] == '#'); });
}

// Ends only the server on this session's socket, and with it the pane.
TmuxSession::~TmuxSession() { tmux({"kill-server"}); }

std::string TmuxSession::tmux(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"tmux", "-L", socket_});
    return run(arguments);
}

// tmux looks these up as key names, so "Enter" presses the key; literal() would type its five
// letters.
void TmuxSession::keys(const std::vector<std::string> &names) {
    std::vector<std::string> arguments{"send-keys", "-t", "t"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    tmux(arguments);
}

void TmuxSession::literal(const std::string &text) { tmux({"send-keys", "-t", "t", "-l", text}); }

void TmuxSession::bytes(const std::string &raw) {
    std::vector<std::string> arguments{"send-keys", "-t", "t", "-H"};
    // unsigned char matters: a negative char would be widened and print as ffffff9b, where 9b is
    // meant and hex has room for two digits and the terminator.
    for (unsigned char c : raw) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", c);
        arguments.emplace_back(hex);
    }
    tmux(arguments);
}

// Changes tmux's own window size, unlike TerminalProgram::setTerminalSize(), which sets only what
// the terminal reports.
void TmuxSession::resize(int cols, int rows) {
    tmux({"resize-window", "-t", "t", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::string TmuxSession::screen() const { return tmux({"capture-pane", "-t", "t", "-p"}); }

std::string TmuxSession::colouredScreen() const { return tmux({"capture-pane", "-t", "t", "-p", "-e"}); }

std::string TmuxSession::format(const std::string &text) const {
    // display-message ends its output with a newline, removed here so that callers can compare the
    // bare value.
    std::string value = tmux({"display-message", "-t", "t", "-p", text});
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

// The condition is tested before the deadline, so it gets at least one look at the screen even
// with a timeout of zero. The steady clock keeps the wait unaffected by changes to the system
// time.
bool TmuxSession::waitFor(const std::function<bool(const std::string &)> &ready, std::chrono::seconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (ready(screen())) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a poll's pace, not a wait for anything
    }
}

bool TmuxSession::waitForText(const std::string &text, std::chrono::seconds timeout) const {
    return waitFor([&](const std::string &s) { return s.find(text) != std::string::npos; }, timeout);
}

// Rows count from 0, as lineOf() counts them, so a result can be offset and passed on. The first
// match wins, and -1 means none.
int rowWith(const std::string &screen, const std::string &text) {
    std::istringstream lines(screen);
    std::string line;
    for (int row = 0; std::getline(lines, line); ++row)
        if (line.find(text) != std::string::npos) return row;
    return -1;
}

std::string lineOf(const std::string &screen, int row) {
    std::istringstream lines(screen);
    std::string line;
    for (int r = 0; std::getline(lines, line); ++r)
        if (r == row) return line;
    // A row outside the screen gives an empty line, the same as a blank one.
    return {};
}

}  // namespace terminal_test
