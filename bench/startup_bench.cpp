// From exec to the first picture: the program against the least program of
// its toolkit that shows as much, each started as a user would and told
// shown through bench::ShownSignal (support/shown_signal.h).  The program
// is bench_shown_program, the program with its presentations told to say
// so (startup/shown_program.cpp), unless --program names another such.
//
//   on a display (DISPLAY set): the program until Qt has first painted its
//     main window with the before list filled, against bench_minimal_qt
//     showing a list of as many items;
//   in a terminal (a detached tmux session): the program until its first
//     full screen is written, against bench_minimal_curses filling the
//     screen with as many items.
//
// Each turn starts both, in alternating order, from bench_launch, which
// stamps the moment before exec.  The item count is the machine's module
// list, counted before each turn.
//
//   bench_startup [--program=PATH] [--tmux-socket=PATH] [--table=FILE] [Google Benchmark options]
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/figures.h"
#include "support/peers.h"
#include "toolhelp/proc_scanner.h"

extern char **environ;

namespace {

struct Settings {
    std::string program;
    std::string tmuxSocket;
    std::string fifo;
    int fifoFd = -1;  // read end, opened read-write so that it never sees an end
};

long long monotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

std::size_t modulesNow() {
    platform::toolhelp::ProcScanner scanner;
    const auto records = scanner.scan();
    return records ? records->size() : 0;
}

// The next line from the fifo, waiting at most `timeout`.
std::optional<std::string> readLine(int fd, std::chrono::milliseconds timeout) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char c;
        if (::read(fd, &c, 1) != 1) continue;
        if (c == '\n') return line;
        line += c;
    }
}

// Until a process that is not our child has gone.
void awaitGone(pid_t pid) {
    for (int i = 0; i < 500 && ::kill(pid, 0) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

struct Start {
    double ms = 0;
    std::string failure;
};

// One start: `command` (bench_launch and its program) run directly or in
// the tmux pane; the time from its stamp to "shown".  The program is ended
// afterwards, and gone before this returns.
Start startOnce(const Settings &settings, const std::vector<std::string> &command, bool inTmux) {
    Start result;
    pid_t child = -1;
    if (inTmux) {
        std::string line = "tmux -S '" + settings.tmuxSocket + "' respawn-pane -k -t tvstart:0 'exec env -u DISPLAY -u WAYLAND_DISPLAY";
        for (const std::string &word : command) line += " " + word;
        line += "' 2>&1";
        if (const auto out = bench::commandOutput(line); !out || !out->empty()) {
            result.failure = "tmux did not start it";
            return result;
        }
    } else {
        std::vector<char *> argv;
        for (const std::string &word : command) argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(nullptr);
        if (::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            result.failure = "cannot start " + command[0];
            return result;
        }
    }
    const auto stamp = readLine(settings.fifoFd, std::chrono::seconds(20));
    const auto shown = stamp ? readLine(settings.fifoFd, std::chrono::seconds(20)) : std::nullopt;
    const long long at = monotonicNs();
    long long started = 0;
    int pid = 0;
    if (!stamp || std::sscanf(stamp->c_str(), "start %lld %d", &started, &pid) != 2)
        result.failure = "no start stamp from bench_launch";
    else if (!shown || *shown != "shown")
        result.failure = command[2] + " never said it was shown";
    else
        result.ms = static_cast<double>(at - started) / 1e6;
    if (pid > 0) ::kill(pid, SIGKILL);
    if (child > 0) ::waitpid(child, nullptr, 0);
    if (pid > 0) awaitGone(pid);
    return result;
}

std::vector<std::string> launch(const Settings &settings, const std::vector<std::string> &program) {
    std::vector<std::string> command = {BENCH_LAUNCH, settings.fifo};
    command.insert(command.end(), program.begin(), program.end());
    return command;
}

void startup(benchmark::State &state, const Settings &settings, bool inTmux) {
    const std::string minimal = inTmux ? BENCH_MINIMAL_CURSES : BENCH_MINIMAL_QT;
    double theirs = 0, items = 0;
    bool minimalFirst = false;
    // Untimed, once each: the caches warm for both.
    const std::string count = "--items=" + std::to_string(modulesNow());
    for (const auto &program : {std::vector<std::string>{settings.program}, std::vector<std::string>{minimal, count}})
        if (const Start warm = startOnce(settings, launch(settings, program), inTmux); !warm.failure.empty()) {
            state.SkipWithError(warm.failure.c_str());
            return;
        }
    for (auto _ : state) {
        const std::size_t modules = modulesNow();
        const std::vector<std::string> mine = launch(settings, {settings.program});
        const std::vector<std::string> least = launch(settings, {minimal, "--items=" + std::to_string(modules)});
        Start a, b;
        if (minimalFirst) {
            b = startOnce(settings, least, inTmux);
            a = startOnce(settings, mine, inTmux);
        } else {
            a = startOnce(settings, mine, inTmux);
            b = startOnce(settings, least, inTmux);
        }
        minimalFirst = !minimalFirst;
        if (!a.failure.empty() || !b.failure.empty()) {
            state.SkipWithError((!a.failure.empty() ? a.failure : b.failure).c_str());
            return;
        }
        state.SetIterationTime(a.ms / 1e3);
        theirs += b.ms;
        items += static_cast<double>(modules);
    }
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["baseline_ms"] = theirs / n;
    state.counters["items"] = items / n;
}

}  // namespace

int main(int argc, char **argv) {
    const std::string tableFile = bench::takeOption(argc, argv, "table").value_or("");
    Settings settings;
    settings.program = bench::takeOption(argc, argv, "program").value_or(BENCH_SHOWN_PROGRAM);
    const char *tmp = std::getenv("TMPDIR");
    const std::string tmpDir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    settings.tmuxSocket = bench::takeOption(argc, argv, "tmux-socket")
                              .value_or(tmpDir + "/tarvelin-startup-" + std::to_string(::getpid()) + ".tmux");
    bench::initialize(argc, argv, false);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    settings.program = std::filesystem::absolute(settings.program).string();

    settings.fifo = tmpDir + "/tarvelin-shown-" + std::to_string(::getpid());
    if (::mkfifo(settings.fifo.c_str(), 0600) != 0 ||
        (settings.fifoFd = ::open(settings.fifo.c_str(), O_RDWR | O_CLOEXEC)) < 0) {
        std::fprintf(stderr, "bench_startup: cannot make %s\n", settings.fifo.c_str());
        return 1;
    }
    const std::string tmux = "tmux -S '" + settings.tmuxSocket + "' ";
    const bool tmuxReady =
        bench::commandOutput(tmux + "new-session -d -s tvstart -x 132 -y 50 'sleep 100000' 2>&1 && " + tmux +
                             "set-option -g remain-on-exit on 2>&1")
            .ok();

    const auto timed = [](benchmark::internal::Benchmark *b) {
        b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8)->Repetitions(3)->ReportAggregatesOnly(true);
    };
    struct Subject {
        const char *name, *what, *baseline;
    };
    std::vector<Subject> subjects;
    if (std::getenv("DISPLAY") != nullptr) {
        timed(benchmark::RegisterBenchmark("startup/display", startup, std::cref(settings), false));
        subjects.push_back({"startup/display", "start on the display, exec to the main window shown with its before list",
                            "least Qt program"});
    }
    if (tmuxReady) {
        timed(benchmark::RegisterBenchmark("startup/terminal", startup, std::cref(settings), true));
        subjects.push_back({"startup/terminal", "start in a terminal (tmux), exec to the first full screen",
                            "least ncurses program"});
    }
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    (void)bench::commandOutput(tmux + "kill-server 2>/dev/null");
    std::remove(settings.tmuxSocket.c_str());  // tmux leaves it when its server is killed
    ::close(settings.fifoFd);
    ::unlink(settings.fifo.c_str());

    bench::FigureTable table;
    if (std::getenv("DISPLAY") == nullptr) table.missing("start on the display", "no display");
    if (!tmuxReady) table.missing("start in a terminal", "tmux did not start");
    for (const Subject &s : subjects) {
        const auto ms = reporter.milliseconds(s.name);
        const auto baseline = reporter.counter(s.name, "baseline_ms");
        const auto items = reporter.counter(s.name, "items");
        const std::string what = std::string(s.what) + (items ? ", " + std::to_string(static_cast<long>(*items)) + " items" : "");
        if (!ms || !baseline || *baseline <= 0) {
            table.missing(what, "it could not run here");
            continue;
        }
        table.add({what, *ms, "ms", s.baseline, *baseline, *ms / *baseline, bench::Goal::AtMost, 1.5});
    }
    return table.finish(tableFile) ? 0 : 3;
}
