// A screen reader's wait when the focus comes into a long list: from the
// key (Shift+Tab, from the push button after the list) to the moment a
// client that does what Orca does there has the line to speak.  The
// program's main window with its before list of N modules (bench_a11y_list)
// against the least Qt dialog with a QListWidget of the same names
// (bench_a11y_list --stock), each on an X server of its own (so that each
// keeps its keyboard focus) and on one AT-SPI bus
// of the benchmark's own, measured in turns, in alternating order.
//
// The client listens to every key, as Orca does (the program waits for its
// answer to each), and presents each focus as Orca 43 does before it
// speaks: the object's name, role and states, its parent's, and when the
// parent is a list, the list's items counted the way Orca counts them (a
// child count, a child and its role for every child), when a table, its
// rows and columns.  The time ends when it has presented the focus on the
// list's first line.  Each turn starts both programs afresh, untimed, so
// that each is the first focus into a list where nothing is selected.
//
//   bench_a11y_focus [--items=N] [--table=FILE] [Google Benchmark options]   (needs Xvfb)
//
// It runs itself again inside dbus-run-session with a runtime folder of
// its own, so that the accessibility bus is the benchmark's alone.
// Before Xlib, whose macros (None, True, False) would take its names.
#include "support/figures.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <atspi/atspi.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kGenerous = std::chrono::seconds(60);
constexpr const char *kSessionMark = "TARVELIN_BENCH_A11Y_SESSION";

// --- Processes -------------------------------------------------------------

pid_t spawn(const std::vector<std::string> &command, const std::vector<std::string> &environment, int out,
            int err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (out >= 0) posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    std::vector<char *> argv, envp;
    for (const std::string &word : command) argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    for (const std::string &entry : environment) envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void stop(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// A line from `fd`, waiting at most `limit`.
std::optional<std::string> readLine(int fd, Clock::duration limit) {
    std::string line;
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        char c;
        if (::read(fd, &c, 1) != 1) return std::nullopt;
        if (c == '\n') return line;
        line += c;
    }
    return std::nullopt;
}

std::vector<std::string> environmentWith(const std::vector<std::string> &set) {
    std::vector<std::string> entries;
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (std::none_of(set.begin(), set.end(), [&](const std::string &s) { return s.rfind(name + "=", 0) == 0; }))
            entries.push_back(entry);
    }
    entries.insert(entries.end(), set.begin(), set.end());
    return entries;
}

// An X server of our own; its display name.
struct XServer {
    pid_t pid = -1;
    std::string display;
    Display *connection = nullptr;

    bool start() {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) return false;
        pid = spawn({"Xvfb", "-displayfd", std::to_string(pipeEnds[1]), "-screen", "0", "800x600x24", "-nolisten",
                     "tcp"},
                    environmentWith({}), -1, ::open("/dev/null", O_WRONLY));
        ::close(pipeEnds[1]);
        const auto number = pid > 0 ? readLine(pipeEnds[0], std::chrono::seconds(20)) : std::nullopt;
        ::close(pipeEnds[0]);
        if (!number) return false;
        display = ":" + *number;
        connection = XOpenDisplay(display.c_str());
        return connection != nullptr;
    }
    ~XServer() {
        if (connection != nullptr) XCloseDisplay(connection);
        stop(pid);
    }

    // A key, pressed with Shift when `shifted`, as the keyboard sends it.
    void key(KeySym sym, bool shifted) const {
        const KeyCode shift = XKeysymToKeycode(connection, XK_Shift_L);
        const KeyCode code = XKeysymToKeycode(connection, sym);
        if (shifted) XTestFakeKeyEvent(connection, shift, True, CurrentTime);
        XTestFakeKeyEvent(connection, code, True, CurrentTime);
        XTestFakeKeyEvent(connection, code, False, CurrentTime);
        if (shifted) XTestFakeKeyEvent(connection, shift, False, CurrentTime);
        XFlush(connection);
    }
};

// --- The screen reader's side -----------------------------------------------

std::string nameOf(AtspiAccessible *node) {
    gchar *name = atspi_accessible_get_name(node, nullptr);
    std::string copy = name != nullptr ? name : "";
    g_free(name);
    return copy;
}

bool hasState(AtspiAccessible *node, AtspiStateType state) {
    AtspiStateSet *set = atspi_accessible_get_state_set(node);
    const bool has = set != nullptr && atspi_state_set_contains(set, state);
    if (set != nullptr) g_object_unref(set);
    return has;
}

struct Reader {
    AtspiAccessible *awaited = nullptr;  // the list whose first line ends a turn
    std::string firstLine;
    bool presented = false;              // the focus on that line presented
    AtspiAccessible *focused = nullptr;  // the last focus presented (a reference of ours)
    int keys = 0;

    // What Orca 43 asks before it speaks a focus (speech_generator.py:
    // the new ancestors' names and roles, _generateNumberOfChildren for a
    // list, the table's size for a table).
    void present(AtspiAccessible *source) {
        const std::string name = nameOf(source);
        (void)atspi_accessible_get_role(source, nullptr);
        (void)hasState(source, ATSPI_STATE_FOCUSED);
        AtspiAccessible *parent = atspi_accessible_get_parent(source, nullptr);
        if (parent != nullptr) {
            (void)nameOf(parent);
            const AtspiRole role = atspi_accessible_get_role(parent, nullptr);
            if (role == ATSPI_ROLE_LIST) {
                int items = 0;
                for (int i = 0;; ++i) {
                    // As Orca's `for x in obj` does: the count asked each time.
                    if (i >= atspi_accessible_get_child_count(parent, nullptr)) break;
                    AtspiAccessible *child = atspi_accessible_get_child_at_index(parent, i, nullptr);
                    if (child == nullptr) break;
                    if (atspi_accessible_get_role(child, nullptr) == ATSPI_ROLE_LIST_ITEM) ++items;
                    g_object_unref(child);
                }
                (void)items;
            } else if (role == ATSPI_ROLE_TABLE) {
                if (AtspiTable *table = atspi_accessible_get_table_iface(parent)) {
                    (void)atspi_table_get_n_rows(table, nullptr);
                    (void)atspi_table_get_n_columns(table, nullptr);
                    g_object_unref(table);
                }
            }
            if (parent == awaited && name == firstLine) presented = true;
            g_object_unref(parent);
        }
        if (focused != nullptr) g_object_unref(focused);
        focused = static_cast<AtspiAccessible *>(g_object_ref(source));
    }

    static void onFocus(AtspiEvent *event, void *data) {
        if (event->detail1 == 1 && event->source != nullptr) static_cast<Reader *>(data)->present(event->source);
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }
    static gboolean onKey(AtspiDeviceEvent *event, void *data) {
        ++static_cast<Reader *>(data)->keys;
        g_boxed_free(ATSPI_TYPE_DEVICE_EVENT, event);
        return FALSE;  // not consumed: the program has it
    }

    // Turns the main context until `done` or the limit.
    template <typename Done>
    bool turnUntil(Done done, Clock::duration limit = kGenerous) {
        const auto deadline = Clock::now() + limit;
        while (!done()) {
            if (Clock::now() > deadline) return false;
            if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
};

AtspiAccessible *appOf(pid_t pid) {
    AtspiAccessible *desktop = atspi_get_desktop(0);
    AtspiAccessible *found = nullptr;
    const int count = atspi_accessible_get_child_count(desktop, nullptr);
    for (int i = 0; i < count && found == nullptr; ++i) {
        AtspiAccessible *app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
        if (app == nullptr) continue;
        if (atspi_accessible_get_process_id(app, nullptr) == static_cast<guint>(pid))
            found = app;
        else
            g_object_unref(app);
    }
    g_object_unref(desktop);
    return found;
}

// The first descendant of `role` (not looking into lists and tables), or
// with ATSPI_ROLE_LIST the first list or table with children (the
// program's after list is empty).
AtspiAccessible *findRole(AtspiAccessible *node, AtspiRole role, int depth = 0) {
    const int count = atspi_accessible_get_child_count(node, nullptr);
    for (int i = 0; i < count; ++i) {
        AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, nullptr);
        if (child == nullptr) continue;
        const AtspiRole childRole = atspi_accessible_get_role(child, nullptr);
        const bool holder = childRole == ATSPI_ROLE_LIST || childRole == ATSPI_ROLE_TABLE;
        if (holder && role == ATSPI_ROLE_LIST && atspi_accessible_get_child_count(child, nullptr) > 0) return child;
        if (!holder && childRole == role) return child;
        AtspiAccessible *deeper = nullptr;
        if (depth < 6 && !holder)
            deeper = findRole(child, role, depth + 1);
        g_object_unref(child);
        if (deeper != nullptr) return deeper;
    }
    return nullptr;
}

// One of the two programs on an X server of its own, started afresh for
// each turn (so that each turn is the first focus into its list, nothing
// selected in it), its list and button found on the bus.
struct Subject {
    XServer server;
    std::vector<std::string> command;
    pid_t pid = -1;
    int errors = -1;  // its standard error, read for Qt's key event errors
    std::string pendingErrors;
    AtspiAccessible *app = nullptr, *list = nullptr, *button = nullptr;
    int noReply = 0;
    std::string failure;

    explicit Subject(std::vector<std::string> startWith) : command(std::move(startWith)) {}

    bool launch(Reader &reader) {
        if (server.connection == nullptr && !server.start()) return fail("no X server");
        int out[2], err[2];
        if (::pipe(out) != 0 || ::pipe(err) != 0) return fail("no pipe");
        pid = spawn(command,
                    environmentWith({"DISPLAY=" + server.display, "QT_QPA_PLATFORM=xcb",
                                     "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1"}),
                    out[1], err[1]);
        ::close(out[1]);
        ::close(err[1]);
        errors = err[0];
        ::fcntl(errors, F_SETFL, O_NONBLOCK);
        const auto ready = pid > 0 ? readLine(out[0], kGenerous) : std::nullopt;
        ::close(out[0]);
        if (!ready || *ready != "ready") return fail(command[0] + " did not start");
        if (!reader.turnUntil([&] { return (app = appOf(pid)) != nullptr; })) return fail("not on the bus");
        if (!reader.turnUntil([&] {
                if (list == nullptr) list = findRole(app, ATSPI_ROLE_LIST);
                if (button == nullptr) button = findRole(app, ATSPI_ROLE_PUSH_BUTTON);
                return list != nullptr && button != nullptr && hasState(button, ATSPI_STATE_FOCUSED);
            }))
            return fail("no list, or no focus on the button");
        // Whatever the start told, heard before the turn.
        reader.turnUntil([] { return false; }, std::chrono::milliseconds(100));
        return true;
    }

    void end() {
        for (AtspiAccessible **node : {&app, &list, &button})
            if (*node != nullptr) g_object_unref(std::exchange(*node, nullptr));
        stop(std::exchange(pid, -1));
        countErrors();
        if (errors >= 0) ::close(std::exchange(errors, -1));
        pendingErrors.clear();
    }

    bool fail(const std::string &why) {
        failure = why;
        return false;
    }

    // Qt's bridge says on standard error when a key event it sent the
    // registry (and so the screen reader) had no answer within 100 ms.
    void countErrors() {
        char buffer[4096];
        for (;;) {
            const ssize_t got = errors >= 0 ? ::read(errors, buffer, sizeof buffer) : 0;
            if (got <= 0) break;
            pendingErrors.append(buffer, static_cast<std::size_t>(got));
        }
        for (std::size_t end; (end = pendingErrors.find('\n')) != std::string::npos; pendingErrors.erase(0, end + 1))
            if (pendingErrors.substr(0, end).find("NoReply") != std::string::npos) ++noReply;
    }

    // One turn: Shift+Tab into the list, timed until its first line is
    // presented; then what else the move told, heard.
    std::optional<double> focusIntoList(Reader &reader, const std::string &firstLine) {
        reader.awaited = list;
        reader.firstLine = firstLine;
        reader.presented = false;
        const auto start = Clock::now();
        server.key(XK_Tab, true);
        const bool presented = reader.turnUntil([&] { return reader.presented; });
        const auto end = Clock::now();
        reader.awaited = nullptr;
        reader.turnUntil([] { return false; }, std::chrono::milliseconds(200));
        countErrors();
        if (!presented) {
            failure = "the first line was never presented";
            return std::nullopt;
        }
        return std::chrono::duration<double, std::milli>(end - start).count();
    }

    ~Subject() { end(); }
};

struct Settings {
    int items = 5000;
    std::string program;
};

void focusBench(benchmark::State &state, const Settings &settings) {
    Reader reader;
    AtspiEventListener *focus = atspi_event_listener_new(&Reader::onFocus, &reader, nullptr);
    atspi_event_listener_register(focus, "object:state-changed:focused", nullptr);
    // Every key, with any modifiers, as a screen reader registers.
    AtspiDeviceListener *keys = atspi_device_listener_new(&Reader::onKey, &reader, nullptr);
    for (unsigned mask = 0; mask < 256; ++mask)
        atspi_register_keystroke_listener(keys, nullptr, mask, (1 << ATSPI_KEY_PRESSED_EVENT) | (1 << ATSPI_KEY_RELEASED_EVENT),
                                          ATSPI_KEYLISTENER_SYNCHRONOUS, nullptr);

    const std::string items = "--items=" + std::to_string(settings.items);
    Subject ours({settings.program, items});
    Subject stock({settings.program, items, "--stock"});
    const std::string firstLine = "mq0000000";  // bench::moduleTable's first name

    double theirs = 0;
    bool stockFirst = false;
    for (auto _ : state) {
        state.PauseTiming();
        const bool launched = ours.launch(reader) && stock.launch(reader);
        state.ResumeTiming();
        if (!launched) {
            state.SkipWithError(("the program: " + ours.failure + "; the least Qt dialog: " + stock.failure).c_str());
            return;
        }
        std::optional<double> mine, baseline;
        if (stockFirst) baseline = stock.focusIntoList(reader, firstLine);
        mine = ours.focusIntoList(reader, firstLine);
        if (!stockFirst) baseline = stock.focusIntoList(reader, firstLine);
        stockFirst = !stockFirst;
        ours.end();
        stock.end();
        if (!mine || !baseline) {
            state.SkipWithError((mine ? "the least Qt dialog: " + stock.failure : "the program: " + ours.failure).c_str());
            return;
        }
        state.SetIterationTime(*mine / 1e3);
        theirs += *baseline;
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["baseline_ms"] = theirs / n;
    state.counters["keys_no_reply"] = ours.noReply / n;
    state.counters["baseline_keys_no_reply"] = stock.noReply / n;
    state.counters["items"] = settings.items;
    atspi_deregister_keystroke_listener(keys, nullptr, 0, 0, nullptr);
    g_object_unref(keys);
    atspi_event_listener_deregister(focus, "object:state-changed:focused", nullptr);
    g_object_unref(focus);
}

// Runs this program again inside a D-Bus session of its own: its own
// runtime folder too, where the accessibility bus puts its socket.
int inSessionOfOurOwn(int argc, char **argv) {
    char folder[] = "/tmp/tarvelin-a11y-bench-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return 1;
    std::vector<std::string> command = {"dbus-run-session", "--", "/proc/self/exe"};
    std::vector<char> self(4096);
    const ssize_t length = ::readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (length > 0) command[2] = std::string(self.data(), static_cast<std::size_t>(length));
    for (int i = 1; i < argc; ++i) command.push_back(argv[i]);
    std::vector<std::string> environment;
    for (char **e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("AT_SPI_BUS_ADDRESS=", 0) == 0 || entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0 ||
            entry.rfind("XDG_RUNTIME_DIR=", 0) == 0)
            continue;
        environment.push_back(entry);
    }
    environment.push_back(std::string("XDG_RUNTIME_DIR=") + folder);
    environment.push_back(std::string(kSessionMark) + "=1");
    const pid_t child = spawn(command, environment, -1, -1);
    int status = 1;
    if (child > 0) ::waitpid(child, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char **argv) {
    if (std::getenv(kSessionMark) == nullptr) return inSessionOfOurOwn(argc, argv);

    Settings settings;
    settings.program = BENCH_A11Y_LIST;
    if (const auto items = bench::takeOption(argc, argv, "items")) settings.items = std::atoi(items->c_str());
    const std::string tableFile = bench::takeOption(argc, argv, "table").value_or("");
    bench::initialize(argc, argv, false);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

    const std::string what = "a screen reader on the focus into a list of " + std::to_string(settings.items) +
                             " items, the key to the first line presented";
    bench::FigureTable table;
    if (atspi_init() > 1) {
        table.missing(what, "no AT-SPI bus");
        table.finish(tableFile);
        return 1;
    }
    const std::string name = "a11y/focus/" + std::to_string(settings.items);
    benchmark::RegisterBenchmark(name.c_str(), focusBench, settings)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true);
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto mine = reporter.milliseconds(name);
    const auto theirs = reporter.counter(name, "baseline_ms");
    if (!mine || !theirs) {
        table.missing(what, "no time");
        table.finish(tableFile);
        return 1;
    }
    if (const auto lost = reporter.counter(name, "keys_no_reply"), lostThere = reporter.counter(name, "baseline_keys_no_reply");
        lost && lostThere)
        std::printf("key events left unanswered in time (Qt's NoReply), a turn: the program %.1f, "
                    "the least Qt dialog %.1f\n", *lost, *lostThere);
    table.add({what, *mine, "ms", "least Qt dialog (QListWidget)", *theirs, *mine / *theirs, bench::Goal::AtMost, 1.0});
    return table.finish(tableFile) ? 0 : 3;
}
