// CPU time of the program at rest: its window shown, waiting in GetMessage,
// measured from outside over 10 s.  Always on the presentation that blocks
// in read(); with --program=PATH also the real program on each presentation
// that can run here: a display (when DISPLAY is set) and a terminal (in a
// detached tmux session).
//
//   bench_at_rest [--program=PATH] [--seconds=S] [--tmux-socket=PATH] [--table=FILE]
//                 [Google Benchmark options]
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "support/figures.h"
#include "support/peers.h"
#include "support/process_watch.h"

namespace {

struct Settings {
    double seconds = 10;
    std::string program;
    std::string tmuxSocket;
};

// CPU seconds that `pid` uses over the measuring time, or a reason.
void measurePid(benchmark::State &state, const Settings &settings, pid_t pid) {
    const auto begin = bench::cpuSeconds(pid);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(settings.seconds));
    const auto end = bench::cpuSeconds(pid);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!begin || !end) {
        state.SkipWithError("the program ended while it was measured");
        return;
    }
    state.SetIterationTime(wall);
    state.counters["cpu_ms"] = (*end - *begin) * 1000;
    state.counters["wall_ms"] = wall * 1000;
}

void blockingPresentation(benchmark::State &state, const Settings &settings) {
    for (auto _ : state) {
        auto child = bench::ChildProcess::start({BENCH_PROGRAM});
        if (!child || !(*child)->settled()) {
            state.SkipWithError("bench_program did not start");
            return;
        }
        measurePid(state, settings, (*child)->pid());
    }
}

// The real program as it starts on its own; it must still run after a
// moment to be measured (it ends at once where it has nowhere to show).
void onDisplay(benchmark::State &state, const Settings &settings) {
    for (auto _ : state) {
        auto child = bench::ChildProcess::start({settings.program});
        if (!child) {
            state.SkipWithError(child.reason().c_str());
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(3));
        if (::waitpid((*child)->pid(), nullptr, WNOHANG) != 0) {
            state.SkipWithError("the program ended at once: no display to show it on");
            return;
        }
        measurePid(state, settings, (*child)->pid());
    }
}

void inTerminal(benchmark::State &state, const Settings &settings) {
    const std::string &socket = settings.tmuxSocket;
    const std::string tmux = "tmux -S '" + socket + "' ";
    for (auto _ : state) {
        const std::string start = tmux + "new-session -d -x 132 -y 50 'env -u DISPLAY -u WAYLAND_DISPLAY " +
                                  settings.program + "' && sleep 3 && " + tmux + "list-panes -F '#{pane_pid} #{pane_dead}'";
        const auto panes = bench::commandOutput(start + " 2>/dev/null");
        const long pid = panes ? std::atol(panes->c_str()) : 0;
        if (pid <= 0 || !bench::cpuSeconds(static_cast<pid_t>(pid))) {
            state.SkipWithError("the program did not start in tmux");
        } else {
            measurePid(state, settings, static_cast<pid_t>(pid));
        }
        (void)bench::commandOutput(tmux + "kill-server 2>/dev/null");
        std::remove(socket.c_str());  // tmux leaves it when its server is killed
    }
}

}  // namespace

int main(int argc, char **argv) {
    const std::string tableFile = bench::takeOption(argc, argv, "table").value_or("");
    Settings settings;
    settings.program = bench::takeOption(argc, argv, "program").value_or("");
    const char *folder = std::getenv("TMPDIR");
    settings.tmuxSocket = bench::takeOption(argc, argv, "tmux-socket")
                              .value_or(std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                                        "/tarvelin-bench-" + std::to_string(::getpid()) + ".tmux");
    settings.seconds = std::atof(bench::takeOption(argc, argv, "seconds").value_or("10").c_str());
    const std::string &program = settings.program;
    bench::initialize(argc, argv, false);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

    const auto once = [](benchmark::internal::Benchmark *b) {
        b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    struct Subject {
        const char *name, *what;
    };
    std::vector<Subject> subjects = {{"rest/blocking", "the window system waiting in read()"}};
    once(benchmark::RegisterBenchmark("rest/blocking", blockingPresentation, std::cref(settings)));
    if (!program.empty() && std::getenv("DISPLAY") != nullptr) {
        once(benchmark::RegisterBenchmark("rest/display", onDisplay, std::cref(settings)));
        subjects.push_back({"rest/display", "the program on the display"});
    }
    if (!program.empty()) {
        once(benchmark::RegisterBenchmark("rest/terminal", inTerminal, std::cref(settings)));
        subjects.push_back({"rest/terminal", "the program in a terminal"});
    }
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bench::FigureTable table;
    for (const Subject &s : subjects) {
        const auto cpu = reporter.counter(s.name, "cpu_ms"), wall = reporter.counter(s.name, "wall_ms");
        const std::string what = "CPU at rest, " + std::string(s.what);
        if (!cpu || !wall) {
            table.missing(what, "it could not run here");
            continue;
        }
        table.add({what, *cpu, "ms", "one core", *wall, *cpu / *wall, bench::Goal::AtMost, 0.01});
    }
    return table.finish(tableFile) ? 0 : 3;
}
