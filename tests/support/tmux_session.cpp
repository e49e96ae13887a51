/*
 * Runs a private tmux server by spawning one tmux client for each command and reading what it
 * prints. The constructor makes a folder, puts the server's socket in it and starts a session
 * named "t", which the later commands target. Input methods send keys or bytes, while the query
 * methods return text that waitFor() polls. An empty folder_ means that no server was started, and
 * the destructor then has nothing to do.
 */
#include "tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char **environ;

namespace testing_support {

namespace {

// Variables that would send the program to a display, or make tmux think
// it runs inside another tmux.
constexpr const char *dropped[] = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM=", "TMUX=", "TMUX_PANE=",
                                   "LANG=", "LC_ALL=", "LC_CTYPE=", "PS1=", "ENV="};

std::vector<std::string> sessionEnvironment(const std::vector<std::string> &extra) {
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e) {
        bool keep = true;
        // The prefixes end in '=', so "TMUX=" does not match TMUX_PANE, which needs its own entry.
        for (const char *prefix : dropped)
            if (std::strncmp(*e, prefix, std::strlen(prefix)) == 0) keep = false;
        // Comparing up to and including the '=' drops an inherited variable only when an added one
        // has exactly its name.
        for (const std::string &added : extra)
            if (std::strncmp(*e, added.c_str(), added.find('=') + 1) == 0) keep = false;
        if (keep) env.emplace_back(*e);
    }
    env.emplace_back("LANG=C.UTF-8");
    env.emplace_back("PS1=$ ");
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::filesystem::path privateFolder() {
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tarvelin-tmux-XXXXXX";
    // mkdtemp() fills in the X's in place, so pattern then holds the real name; an empty path
    // reports failure.
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

// Runs a program with `arguments` in `environment` and returns its standard output.
std::string run(const std::vector<std::string> &arguments, const std::vector<std::string> &environment) {
    int out[2];
    // Close-on-exec keeps the child from inheriting the pipe's own descriptors; the copy made as
    // its standard output stays open.
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char *> argv;
    // The pointers borrow from the caller's strings, which outlive the spawn, and both arrays must
    // end in a null pointer.
    for (const std::string &a : arguments) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &e : environment) envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    // The result is an error number, not -1. When it is not 0 there is no child to read from or
    // wait for, and the output stays empty.
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string output;
    char buffer[4096];
    // Reading ends only when every write end is closed, which is why the parent closes its own
    // first.
    ssize_t n;
    while (spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0) output.append(buffer, static_cast<std::size_t>(n));
    ::close(out[0]);
    // Waiting comes after reading, since a child blocked on a full pipe would never exit. Its exit
    // status is dropped, so a failed command shows only in its output.
    if (spawned == 0) ::waitpid(pid, nullptr, 0);
    return output;
}

}  // namespace

TmuxSession::TmuxSession(int cols, int rows, TmuxOptions options)
    : folder_(privateFolder()), environment_(sessionEnvironment(options.environment)) {
    if (folder_.empty()) return;
    socket_ = folder_ / "socket";
    // "-f /dev/null" keeps the user's tmux configuration out, and -d lets the session start
    // without a terminal.
    tmux({"-f", "/dev/null", "new-session", "-d", "-s", "t", "-x", std::to_string(cols), "-y", std::to_string(rows),
          options.command});
    if (options.command != "sh") {
        // Another command has no known prompt to wait for, so the session is asked for its name; a
        // failed query does not give "t".
        started_ = format("#{session_name}") == "t";
        return;
    }
    // The shell's prompt: "$", or "#" for root (capture-pane drops the blank after it).
    started_ = waitFor([](const std::string &s) { return !s.empty() && (s[0] == '$' || s[0] == '#'); });
}

TmuxSession::~TmuxSession() {
    if (folder_.empty()) return;
    // The server is reached through the socket, so it must be killed before the folder goes.
    tmux({"kill-server"});
    // tmux leaves its socket behind when its server is killed.
    std::error_code ignored;
    // The error_code overload reports failure without throwing, as a destructor needs.
    std::filesystem::remove_all(folder_, ignored);
}

std::string TmuxSession::tmux(std::vector<std::string> arguments) const {
    arguments.insert(arguments.begin(), {"tmux", "-S", socket_.string()});
    return run(arguments, environment_);
}

void TmuxSession::keys(const std::vector<std::string> &names) {
    std::vector<std::string> arguments{"send-keys", "-t", "t"};
    arguments.insert(arguments.end(), names.begin(), names.end());
    tmux(arguments);
}

// With -l, tmux does not look up key names: "Enter" is typed as five letters.
void TmuxSession::literal(const std::string &text) { tmux({"send-keys", "-t", "t", "-l", text}); }

void TmuxSession::bytes(const std::string &raw) {
    // A tmux command travels in one message of at most 16 KiB.
    constexpr std::size_t perCommand = 2000;
    // 4500 bytes go out as 2000, 2000 and 500; at two digits and a terminator each, a full batch
    // is about 6000 bytes of arguments.
    for (std::size_t at = 0; at < raw.size(); at += perCommand) {
        std::vector<std::string> arguments{"send-keys", "-t", "t", "-H"};
        // As a signed char, a byte such as 0xE9 could print as "ffffffe9" and be cut short.
        for (unsigned char c : raw.substr(at, perCommand)) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", c);
            arguments.emplace_back(hex);
        }
        tmux(arguments);
    }
}

void TmuxSession::paste(const std::string &text) {
    const std::filesystem::path file = folder_ / "paste";
    {
        // The inner scope closes the file, so its text is written out before tmux loads it.
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    tmux({"load-buffer", "-b", "paste", file.string()});
    // -r keeps line feeds from being turned into carriage returns, and -d deletes the buffer
    // afterwards.
    tmux({"paste-buffer", "-d", "-r", "-b", "paste", "-t", "t"});
}

void TmuxSession::resize(int cols, int rows) {
    tmux({"resize-window", "-t", "t", "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

std::string TmuxSession::screen() const { return tmux({"capture-pane", "-t", "t", "-p"}); }

std::string TmuxSession::colouredScreen() const { return tmux({"capture-pane", "-t", "t", "-p", "-e"}); }

std::string TmuxSession::format(const std::string &text) const {
    std::string value = tmux({"display-message", "-t", "t", "-p", text});
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
}

std::string TmuxSession::modes() const {
    // The names and their order must match shellModes, as the two are compared as text.
    return format("alternate=#{alternate_on} cursor=#{cursor_flag} keypad=#{keypad_flag} "
                  "cursorkeys=#{keypad_cursor_flag} mouse=#{mouse_standard_flag} buttons=#{mouse_button_flag} "
                  "motion=#{mouse_any_flag}");
}

bool TmuxSession::cooked() const {
    // The settings belong to the terminal device, so opening it shows what the pane's program set;
    // O_NOCTTY keeps it from becoming the test's controlling terminal.
    const int fd = ::open(paneTty().c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    termios modes{};
    const bool read = ::tcgetattr(fd, &modes) == 0;
    ::close(fd);
    return read && (modes.c_lflag & ICANON) != 0 && (modes.c_lflag & ECHO) != 0 && (modes.c_iflag & ICRNL) != 0;
}

bool TmuxSession::waitFor(const std::function<bool(const std::string &)> &ready, std::chrono::seconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The screen is tested before the clock, so even a zero timeout gets one look.
        if (ready(screen())) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // a poll's pace, not a wait for anything
    }
}

bool TmuxSession::waitForText(const std::string &text, std::chrono::seconds timeout) const {
    return waitFor([&](const std::string &s) { return s.find(text) != std::string::npos; }, timeout);
}

int rowWith(const std::string &screen, const std::string &text) {
    std::istringstream lines(screen);
    std::string line;
    // Rows count from 0, and text that spans two lines is not found.
    for (int row = 0; std::getline(lines, line); ++row)
        if (line.find(text) != std::string::npos) return row;
    return -1;
}

std::string lineOf(const std::string &screen, int row) {
    std::istringstream lines(screen);
    std::string line;
    for (int r = 0; std::getline(lines, line); ++r)
        if (r == row) return line;
    // A row outside the screen gives the same empty string as a blank line.
    return {};
}

}  // namespace testing_support
