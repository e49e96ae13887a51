// One snapshot of a busy machine against the floors (the kernel's own cost
// of handing over the maps, on one thread), on every CPU, on a chosen
// number of threads and on two CPUs; against peers (lsof, a shell
// pipeline), and a click on "List differences" against one snapshot.  Each
// figure is measured in turns with its baseline (support/paired.h).
//
//   bench_snapshot --processes=N [--table=FILE] [Google Benchmark options]
#include <windows.h>

#include <benchmark/benchmark.h>

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "compare.h"
#include "globals.h"
#include "load/busy_machine.h"
#include "resource.h"
#include "support/figures.h"
#include "support/floors.h"
#include "support/paired.h"
#include "support/peers.h"
#include "support/program_session.h"
#include "toolhelp/host_threads.h"
#include "toolhelp/module_source.h"
#include "toolhelp/proc_module_source.h"
#include "toolhelp/proc_scanner.h"
#include "user/window_system.h"

namespace {

using platform::toolhelp::MapsReader;

// The modules that the click's after snapshot finds new.
constexpr int kNewcomers = 50;
constexpr int kNewcomerLibraries = 10;

double listCount(int listId) {
    return static_cast<double>(SendDlgItemMessage(hMainWnd, listId, LB_GETCOUNT, 0, 0));
}

// One snapshot as the program takes it, in a message of its own.
void snapshot() {
    platform::WindowSystem::current().beginMessage();
    FillModuleList(hMainWnd, IDC_AFTER);
}

// How a snapshot reads /proc.  The default is what TOOLHELP does on its
// own: the reader chosen at run time, one thread per CPU.
struct ScanWay {
    MapsReader reader = MapsReader::Automatic;
    std::size_t threads = 0;  // 0: one per CPU
    bool isDefault() const { return reader == MapsReader::Automatic && threads == 0; }
};

// A source of its own, so its scanner sizes its threads from the affinity
// mask in force now.
std::unique_ptr<platform::toolhelp::ScopedModuleSource> scanBy(ScanWay way) {
    if (way.isDefault()) return nullptr;
    return std::make_unique<platform::toolhelp::ScopedModuleSource>(std::make_unique<platform::toolhelp::ProcModuleSource>(
        platform::toolhelp::ProcScanOptions{"/proc", way.reader, {}, way.threads}));
}

// While it lives, every thread of this process (and every thread they
// start) may run on the first `count` CPUs of its mask alone, as under
// taskset: the scanner's helpers started earlier are narrowed too.
class NarrowedAffinity {
public:
    explicit NarrowedAffinity(int count) {
        if (::sched_getaffinity(0, sizeof original_, &original_) != 0) return;
        cpu_set_t narrowed;
        CPU_ZERO(&narrowed);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
            if (CPU_ISSET(cpu, &original_)) CPU_SET(cpu, &narrowed), ++taken;
        narrowed_ = everyThread(narrowed);
    }
    ~NarrowedAffinity() {
        if (narrowed_) everyThread(original_);
    }
    NarrowedAffinity(const NarrowedAffinity &) = delete;
    NarrowedAffinity &operator=(const NarrowedAffinity &) = delete;
    bool narrowed() const { return narrowed_; }

private:
    static bool everyThread(const cpu_set_t &mask) {
        std::error_code error;
        bool all = true;
        for (const auto &task : std::filesystem::directory_iterator("/proc/self/task", error)) {
            const pid_t tid = static_cast<pid_t>(std::strtol(task.path().filename().c_str(), nullptr, 10));
            // A thread that ended meanwhile needs no mask.
            if (::sched_setaffinity(tid, sizeof mask, &mask) != 0 && errno != ESRCH) all = false;
        }
        return !error && all;
    }

    cpu_set_t original_{};
    bool narrowed_ = false;
};

void againstFloor(benchmark::State &state, ScanWay way, bool queryFloor) {
    const auto source = scanBy(way);
    bench::Floors floors;
    bench::FloorCount count;
    bench::paired(state, snapshot, [&] { count = queryFloor ? floors.query() : floors.text(); });
    state.counters["modules"] = listCount(IDC_AFTER);
    state.counters["processes"] = static_cast<double>(count.processes);
    state.counters["cpus"] = static_cast<double>(platform::toolhelp::usableCpus());
}

// The scanner alone, on `threads` (0: one per CPU), against the floor
// timed in the same turns.  `first`: each scan is the first of a scanner
// made for it, as the program's first record takes it: every maps file
// opened, every file named, the threads started; the scanner is made and
// dropped outside the timing.  Otherwise one scanner scans again and again.
void scanOnly(benchmark::State &state, bool queryFloor, std::size_t threads, bool first) {
    using Clock = std::chrono::steady_clock;
    const platform::toolhelp::ProcScanOptions options{"/proc", MapsReader::Automatic, {}, threads};
    auto scanner = std::make_unique<platform::toolhelp::ProcScanner>(options);
    if (!first) (void)scanner->scan();
    bench::Floors floors;
    double floorTotal = 0;
    bool floorFirst = false;
    for (auto _ : state) {
        if (first) scanner = std::make_unique<platform::toolhelp::ProcScanner>(options);
        double scanned = 0;
        const auto timeScan = [&] {
            const auto start = Clock::now();
            if (!scanner->scan()) state.SkipWithError("the scan failed");
            scanned = std::chrono::duration<double>(Clock::now() - start).count();
        };
        const auto timeFloor = [&] {
            const auto start = Clock::now();
            queryFloor ? floors.query() : floors.text();
            floorTotal += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        };
        if (floorFirst) timeFloor();
        timeScan();
        if (!floorFirst) timeFloor();
        floorFirst = !floorFirst;
        state.SetIterationTime(scanned);
    }
    state.counters["baseline_ms"] = floorTotal / static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

// Both sides on two CPUs: the snapshot sizes its threads from the mask, the
// floor stays on one thread.
void onTwoCpus(benchmark::State &state, bool queryFloor) {
    const NarrowedAffinity two(2);
    if (!two.narrowed() || platform::toolhelp::usableCpus() != 2) {
        state.SkipWithError("cannot narrow this process to two CPUs");
        return;
    }
    againstFloor(state, {}, queryFloor);
}

// The query floor (or the text floor without the ioctl) is timed in the same
// turns: lsof over the floor is the most a snapshot's ratio could reach.
void againstPeer(benchmark::State &state, platform::Result<std::size_t> (*listing)(), bool queryAvailable) {
    bench::Floors floors;
    std::size_t files = 0;
    std::string failure;
    bench::paired(
        state,
        [&] {
            auto listed = listing();
            if (listed)
                files = *listed;
            else
                failure = listed.reason();
        },
        snapshot, true, [&] { queryAvailable ? floors.query() : floors.text(); });
    if (!failure.empty()) state.SkipWithError(failure.c_str());
    state.counters["files"] = static_cast<double>(files);
    state.counters["modules"] = listCount(IDC_AFTER);
}

// The newcomers start once, after the before snapshot, before the click.
struct Newcomers {
    bench::BusyMachine &load;
    bool started = false;
};

void click(benchmark::State &state, Newcomers &newcomers) {
    if (!newcomers.started) {
        newcomers.started = true;
        if (auto brought = newcomers.load.addNewcomers(kNewcomers, kNewcomerLibraries); !brought) {
            state.SkipWithError(brought.reason().c_str());
            return;
        }
    }
    bench::paired(state, [] { bench::sendCommand(IDC_LISTDIFF); }, snapshot);
    state.counters["lines"] = listCount(IDC_DIFFS);
}

// The thread counts of the scaling rows; 0 is every CPU.
const std::vector<std::size_t> kScalingThreads = {1, 2, 4, 8, 0};

std::string scalingName(std::size_t threads) {
    return "snapshot/threads:" + (threads == 0 ? std::string("all") : std::to_string(threads));
}

void registerAll(bool queryAvailable, bool scaling, Newcomers &newcomers) {
    const auto timed = [](benchmark::internal::Benchmark *b) {
        b->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    timed(benchmark::RegisterBenchmark("snapshot/automatic", againstFloor, ScanWay{}, queryAvailable));
    timed(benchmark::RegisterBenchmark("snapshot/text", againstFloor, ScanWay{MapsReader::Text, 0}, false));
    timed(benchmark::RegisterBenchmark("scan/first", scanOnly, queryAvailable, 0, true));
    timed(benchmark::RegisterBenchmark("scan/first/one thread", scanOnly, queryAvailable, 1, true));
    timed(benchmark::RegisterBenchmark("scan/again/one thread", scanOnly, queryAvailable, 1, false));
    if (scaling) {
        for (const std::size_t threads : kScalingThreads)
            timed(benchmark::RegisterBenchmark(scalingName(threads).c_str(), againstFloor,
                                               ScanWay{MapsReader::Automatic, threads == 0 ? platform::toolhelp::usableCpus() : threads},
                                               queryAvailable));
        timed(benchmark::RegisterBenchmark("snapshot/two cpus", onTwoCpus, queryAvailable));
    }
    struct Peer {
        const char *name;
        platform::Result<std::size_t> (*listing)();
    };
    for (const Peer &peer : {Peer{"peer/lsof", bench::lsofListing}, Peer{"peer/shell", bench::shellListing}})
        benchmark::RegisterBenchmark(peer.name, againstPeer, peer.listing, queryAvailable)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true);
    // Last: the newcomers it starts would change the others' system.
    timed(benchmark::RegisterBenchmark("click/list differences",
                                       [&newcomers](benchmark::State &state) { click(state, newcomers); }));
}

void addRatio(bench::FigureTable &table, const bench::RecordingReporter &r, const std::string &what,
              const std::string &name, const std::string &baselineName, bench::Goal goal, double target) {
    const auto value = r.milliseconds(name), baseline = r.counter(name, "baseline_ms");
    if (!value || !baseline || *baseline <= 0) {
        table.missing(what, name + " did not run");
        return;
    }
    table.add({what, *value, "ms", baselineName, *baseline, *value / *baseline, goal, target});
}

// What a snapshot on every CPU must reach against the one-thread floor
// from 2,000 processes on: 0.3 with 8 CPUs or more, 2.5 shared out among
// fewer.
double parallelGoal(std::size_t cpus) { return cpus >= 8 ? 0.3 : 2.5 / static_cast<double>(std::max<std::size_t>(cpus, 1)); }

std::string cpusText(std::size_t cpus) { return std::to_string(cpus) + (cpus == 1 ? " CPU" : " CPUs"); }

}  // namespace

int main(int argc, char **argv) {
    const int processes = std::atoi(bench::takeOption(argc, argv, "processes").value_or("500").c_str());
    // From 2,000 processes on the kernel's work dominates, and the snapshot
    // must go below the one-thread floor; the scaling rows are taken there.
    const bool busy = processes >= 2000;
    const bool scaling = bench::takeOption(argc, argv, "scaling").value_or(busy ? "1" : "0") == "1";
    const std::string tableFile = bench::takeOption(argc, argv, "table").value_or("");
    bench::initialize(argc, argv, false);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

    auto started = bench::BusyMachine::start({.processes = processes});
    if (!started) {
        std::fprintf(stderr, "bench_snapshot: %s\n", started.reason().c_str());
        return 1;
    }
    bench::BusyMachine &load = **started;
    std::printf("load: %zu helper processes, %zu libraries\n", load.helpers(), load.libraries());

    const bool queryAvailable = bench::Floors::queryAvailable();
    Newcomers newcomers{load};
    const std::size_t cpus = platform::toolhelp::usableCpus();
    std::printf("CPUs this process may run on: %zu\n", cpus);
    registerAll(queryAvailable, scaling, newcomers);
    bench::RecordingReporter reporter;
    // The program's window holds the lists; its first paint took the before
    // snapshot, with the load in place and without the newcomers.
    bench::runProgram([&] { benchmark::RunSpecifiedBenchmarks(&reporter); });
    benchmark::Shutdown();

    const std::string n = std::to_string(processes) + " processes";
    const std::string floorName = queryAvailable ? "one-thread query floor" : "one-thread text floor";
    bench::FigureTable table;
    using bench::Goal;
    const std::string on = cpusText(cpus);
    const std::string how = queryAvailable ? "query" : "text; no PROCMAP_QUERY";
    if (busy)
        addRatio(table, reporter, "snapshot, " + n + " (reader chosen at run time: " + how + "; " + on + ")",
                 "snapshot/automatic", floorName, Goal::AtMost, parallelGoal(cpus));
    else
        addRatio(table, reporter, "snapshot, " + n + " (reader chosen at run time: " + how + "; " + on + ")",
                 "snapshot/automatic", floorName, Goal::AtMost, 1.3);
    addRatio(table, reporter, "snapshot, " + n + ", text reader (" + on + ")", "snapshot/text", "one-thread text floor",
             Goal::AtMost, 1.3);
    addRatio(table, reporter, "first scan of a new scanner, " + n + " (" + on + ")", "scan/first", floorName, Goal::None,
             0);
    addRatio(table, reporter, "first scan of a new scanner, " + n + ", on 1 thread", "scan/first/one thread", floorName,
             Goal::None, 0);
    addRatio(table, reporter, "a scanner's later scan, " + n + ", on 1 thread", "scan/again/one thread", floorName,
             Goal::None, 0);
    if (scaling) {
        for (const std::size_t threads : kScalingThreads) {
            const std::size_t count = threads == 0 ? cpus : threads;
            addRatio(table, reporter,
                     "snapshot, " + n + ", on " + std::to_string(count) + (count == 1 ? " thread" : " threads") +
                         (threads == 0 ? " (all)" : ""),
                     scalingName(threads), floorName, Goal::None, 0);
        }
        addRatio(table, reporter, "snapshot, " + n + ", the process on 2 CPUs", "snapshot/two cpus",
                 floorName + " on 2 CPUs", Goal::AtMost, 0.7);
    }
    // The peers are the figures, the snapshot their baseline.
    addRatio(table, reporter, "lsof -n against a snapshot, " + n, "peer/lsof", "snapshot", Goal::AtLeast, busy ? 30 : 10);
    if (const auto lsof = reporter.milliseconds("peer/lsof"), floor = reporter.counter("peer/lsof", "reference_ms");
        lsof && floor && *floor > 0)
        table.add({"lsof -n against the one-thread floor, " + n, *lsof, "ms", floorName, *floor, *lsof / *floor,
                   Goal::None, 0});
    addRatio(table, reporter, "shell pipeline against a snapshot, " + n, "peer/shell", "snapshot", Goal::None, 0);
    addRatio(table, reporter, "click on List differences, " + n, "click/list differences", "one snapshot",
             Goal::AtMost, 1.2);
    if (const auto lines = reporter.counter("click/list differences", "lines"))
        std::printf("the click listed %.0f differences\n", *lines);
    return table.finish(tableFile) ? 0 : 3;
}
