/*
 * Starts weston as a child process and learns about its windows by running weston's command-line
 * tools and reading what they leave in files. The constructor makes the runtime folder, launches
 * weston there and polls its socket until a connection succeeds. After that, each query runs a
 * tool against that socket, and the scene graph's text is parsed into views. The log, the tools'
 * output and the screenshots share the runtime folder, which the destructor deletes, so a test
 * must read them while the compositor object lives.
 */
#include "weston_compositor.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "presentation/qt/display_probe.h"

extern char **environ;

namespace wayland_test {

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// How often the test looks again at what it waits for: weston sends a
// watcher no event when a window appears.
constexpr std::chrono::milliseconds pace{50};

// With no descriptors to watch, poll only sleeps until its timeout, here 50 ms.
void pause() { ::poll(nullptr, 0, static_cast<int>(pace.count())); }

// Tries a real connection, because a socket's file appears at bind, before the server listens. The
// path must leave room in sun_path for its terminating zero, which the copy includes; a longer one
// counts as not accepting.
bool accepts(const std::string &path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return connected;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `command` with `environment` and standard output to `output`, to its end.
bool run(const std::vector<std::string> &command, const std::vector<std::string> &environment,
         const fs::path &output) {
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    testing_support::ChildStart start;
    start.environment = environment;
    start.descriptors = {{nothing, STDIN_FILENO}, {out, STDOUT_FILENO}, {out, STDERR_FILENO}};
    testing_support::ChildProcess child(command, start);
    // The child has its own copies by now, so the parent gives up its descriptors before it waits.
    if (out >= 0) ::close(out);
    if (nothing >= 0) ::close(nothing);
    const std::optional<int> status = child.waitFor(generous);
    // True only for a normal exit with status 0: a signal, another status or no end within the
    // limit all count as failure.
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0;
}

}  // namespace

std::string whyNoWayland() {
    if (std::string(WESTON_PROGRAM).empty() || std::string(WESTON_DEBUG_PROGRAM).empty() ||
        std::string(WESTON_SCREENSHOOTER_PROGRAM).empty())
        return "weston, weston-debug or weston-screenshooter is not installed (scripts/install-deps installs weston)";
    if (!platform::qt::systemDisplayChecks().hasPlugin("wayland"))
        return "Qt has no Wayland platform plugin (scripts/install-deps installs qt6-wayland)";
    return {};
}

// Reads line by line: a view's line opens a new entry, and a position line fills in the latest
// one. A position before the first view is skipped, and a view without one keeps zeros, hence
// width 0. The sample lines below give pid 14409, label "top-level window 'Tarvelin' of tarvelin",
// width 779 - 143 = 636 and height 638 - 178 = 460.
std::vector<View> viewsOf(const std::string &sceneGraph) {
    // "View 0 (role xdg_toplevel, PID 14409, surface ID 7, top-level window 'Tarvelin' of tarvelin, 0x55…):"
    // and on a later line "position: (143, 178) -> (779, 638)".
    static const std::regex view(R"(View \d+ \(role [^,]*, PID (\d+), surface ID \d+, (.*), 0x[0-9a-f]+\):)");
    static const std::regex position(R"(position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\))");
    std::vector<View> views;
    std::istringstream lines(sceneGraph);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, view)) {
            views.push_back({match[2], std::stol(match[1])});
        } else if (!views.empty() && std::regex_search(line, match, position)) {
            View &last = views.back();
            last.left = std::stoi(match[1]);
            last.top = std::stoi(match[2]);
            last.right = std::stoi(match[3]);
            last.bottom = std::stoi(match[4]);
        }
    }
    return views;
}

// An early return leaves weston_ null and accepting_ false, so running() tells the caller of the
// failure.
HeadlessCompositor::HeadlessCompositor(const std::string &socket) : socket_(socket) {
    if (!whyNoWayland().empty()) return;
    char folder[] = "/tmp/tarvelin-weston-XXXXXX";  // mode 0700, as a runtime folder must be
    if (::mkdtemp(folder) == nullptr) return;
    runtimeDir_ = folder;
    // No fading in or out: a screenshot shows the windows as drawn.
    const std::string config = runtimeDir_ + "/weston.ini";
    // The stream is a temporary, so the file is written out and closed at the end of this
    // statement, before weston starts and reads it.
    std::ofstream(config) << "[shell]\nstartup-animation=none\nanimation=none\nclose-animation=none\n"
                             "focus-animation=none\n";
    const int log = ::open((runtimeDir_ + "/weston.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    testing_support::ChildStart start;
    start.environment = environmentWith({"XDG_RUNTIME_DIR=" + runtimeDir_});
    start.descriptors = {{nothing, STDIN_FILENO}, {log, STDOUT_FILENO}, {log, STDERR_FILENO}};
    // Weston 10 names its backends by their modules; --use-pixman makes the
    // headless one draw, for the screenshots.
    weston_ = std::make_unique<testing_support::ChildProcess>(
        std::vector<std::string>{WESTON_PROGRAM, "--backend=headless-backend.so", "--use-pixman", "--socket=" + socket,
                                 "--idle-time=0", "--debug", "--config=" + config},
        start);
    if (log >= 0) ::close(log);
    if (nothing >= 0) ::close(nothing);
    // The wait ends when the socket accepts, when weston exits or after the limit; accepting_
    // keeps the result of the last try.
    const auto deadline = Clock::now() + generous;
    const std::string path = runtimeDir_ + "/" + socket;
    while (!(accepting_ = accepts(path)) && weston_->running() && Clock::now() < deadline) pause();
}

// Weston is asked to end first and killed only if it outlasts the limit. The folder goes last
// because weston's socket and log are in it.
HeadlessCompositor::~HeadlessCompositor() {
    if (weston_) {
        weston_->terminate();
        if (!weston_->waitFor(generous)) weston_->kill();
    }
    if (!runtimeDir_.empty()) {
        std::error_code ignored;
        fs::remove_all(runtimeDir_, ignored);
    }
}

std::string HeadlessCompositor::log() const { return readFile(runtimeDir_ + "/weston.log"); }

std::vector<std::string> HeadlessCompositor::clientVariables(bool defaultSocket) const {
    std::vector<std::string> variables{"XDG_RUNTIME_DIR=" + runtimeDir_};
    if (!defaultSocket) variables.push_back("WAYLAND_DISPLAY=" + socket_);
    return variables;
}

std::string HeadlessCompositor::sceneGraph() const {
    const fs::path output = runtimeDir_ + "/scene-graph.txt";
    if (!run({WESTON_DEBUG_PROGRAM, "scene-graph"}, environmentWith(clientVariables()), output)) return {};
    return readFile(output);
}

std::optional<View> HeadlessCompositor::waitForTopLevel(const std::string &title, long pid,
                                                        const std::function<bool()> &waiting) const {
    // The closing quote is part of the prefix, so the title "Tarvelin" does not match a window
    // called "Tarvelin 2".
    const std::string label = "top-level window '" + title + "'";
    const auto deadline = Clock::now() + generous;
    // Looks at least once, even if `waiting` is already false. A failed read gives no views and so
    // is simply tried again. The deadline is checked only between looks, and a slow weston-debug
    // can carry the call past it.
    do {
        for (const View &view : viewsOf(sceneGraph()))
            if (view.pid == pid && view.label.starts_with(label) && view.width() > 0) return view;
        pause();
    } while (waiting() && Clock::now() < deadline);
    return std::nullopt;
}

// The folder is emptied before each shot, so the PNG found is the new one, and a path returned
// earlier is no longer valid after another call.
std::string HeadlessCompositor::screenshot() const {
    // It writes wayland-screenshot-<time>.png into its current folder.
    const fs::path folder = runtimeDir_ + "/screenshot";
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directory(folder, ignored);
    // The shell changes folder in the child alone, leaving the test's own current folder as it
    // was. "sh" fills $0, the folder is $1 and the program $2, so neither path needs quoting into
    // the script; exec makes the exit status the screenshooter's own.
    if (!run({"/bin/sh", "-c", "cd \"$1\" && exec \"$2\"", "sh", folder.string(), WESTON_SCREENSHOOTER_PROGRAM},
             environmentWith(clientVariables()), runtimeDir_ + "/screenshooter.log"))
        return {};
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, ignored))
        if (entry.path().extension() == ".png") return entry.path().string();
    return {};
}

std::vector<std::string> environmentWith(const std::vector<std::string> &extra) {
    std::vector<std::string> environment;
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // Inherited values are dropped rather than overridden, since a name listed twice is
        // usually looked up by its first entry, and `extra` comes last. It also leaves
        // WAYLAND_DISPLAY truly unset when clientVariables omits it.
        if (entry.starts_with("DISPLAY=") || entry.starts_with("QT_QPA_PLATFORM=") ||
            entry.starts_with("WAYLAND_DISPLAY=") || entry.starts_with("WAYLAND_SOCKET=") ||
            entry.starts_with("XDG_RUNTIME_DIR=") || entry.starts_with("LSAN_OPTIONS="))
            continue;
        environment.push_back(entry);
    }
    environment.push_back("LSAN_OPTIONS=suppressions=" QT_LSAN_SUPPRESSIONS);
    environment.insert(environment.end(), extra.begin(), extra.end());
    return environment;
}

}  // namespace wayland_test
