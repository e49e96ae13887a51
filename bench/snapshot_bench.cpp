// One snapshot of a busy machine against the floors (the kernel's own cost
// of handing over the maps), against peers (lsof, a shell pipeline), and a
// click on "List differences" against one snapshot.
//
//   bench_snapshot --processes=N [--table=FILE] [Google Benchmark options]
#include <windows.h>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "compare.h"
#include "globals.h"
#include "load/busy_machine.h"
#include "resource.h"
#include "support/figures.h"
#include "support/floors.h"
#include "support/peers.h"
#include "support/program_session.h"
#include "toolhelp/module_source.h"
#include "toolhelp/proc_module_source.h"

namespace {

using platform::toolhelp::MapsReader;

// The modules that the click's after snapshot finds new.
constexpr int kNewcomers = 50;
constexpr int kNewcomerLibraries = 10;

bench::BusyMachine *load = nullptr;

// User and system CPU time of this process, for the split of each figure.
struct CpuSplit {
    double user = 0, system = 0;

    static CpuSplit now() {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const auto ms = [](const timeval &t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
        return {ms(usage.ru_utime), ms(usage.ru_stime)};
    }
    // Per iteration of `state`, as counters.
    void report(benchmark::State &state) const {
        const CpuSplit end = now();
        const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
        state.counters["user_ms"] = (end.user - user) / n;
        state.counters["sys_ms"] = (end.system - system) / n;
    }
};

void snapshotInto(int listId) {
    platform::toolhelp::beginMessage();
    FillModuleList(hMainWnd, listId);
}

double listCount(int listId) {
    return static_cast<double>(SendDlgItemMessage(hMainWnd, listId, LB_GETCOUNT, 0, 0));
}

void textFloor(benchmark::State &state) {
    bench::Floors floors;
    bench::FloorCount count;
    const auto split = CpuSplit::now();
    for (auto _ : state) count = floors.text();
    split.report(state);
    state.counters["processes"] = static_cast<double>(count.processes);
    state.counters["bytes"] = static_cast<double>(count.items);
}

void queryFloor(benchmark::State &state) {
    bench::Floors floors;
    bench::FloorCount count;
    const auto split = CpuSplit::now();
    for (auto _ : state) count = floors.query();
    split.report(state);
    state.counters["processes"] = static_cast<double>(count.processes);
    state.counters["mappings"] = static_cast<double>(count.items);
}

// Automatic is the reader TOOLHELP uses on its own; the other two force a path.
void snapshot(benchmark::State &state, MapsReader reader) {
    std::unique_ptr<platform::toolhelp::ScopedModuleSource> forced;
    if (reader != MapsReader::Automatic)
        forced = std::make_unique<platform::toolhelp::ScopedModuleSource>(
            std::make_unique<platform::toolhelp::ProcModuleSource>(platform::toolhelp::ProcScanOptions{"/proc", reader, {}}));
    const auto split = CpuSplit::now();
    for (auto _ : state) snapshotInto(IDC_AFTER);
    split.report(state);
    state.counters["modules"] = listCount(IDC_AFTER);
}

void peer(benchmark::State &state, platform::Result<std::size_t> (*listing)()) {
    std::size_t files = 0;
    for (auto _ : state) {
        auto listed = listing();
        if (!listed) {
            state.SkipWithError(listed.reason().c_str());
            return;
        }
        files = *listed;
    }
    state.counters["files"] = static_cast<double>(files);
}

// The newcomers start once, after the before snapshot, before either click figure.
void ensureNewcomers(benchmark::State &state) {
    static bool started = false;
    if (started) return;
    started = true;
    if (auto brought = load->addNewcomers(kNewcomers, kNewcomerLibraries); !brought)
        state.SkipWithError(brought.reason().c_str());
}

void clickSnapshot(benchmark::State &state) {
    ensureNewcomers(state);
    for (auto _ : state) snapshotInto(IDC_AFTER);
    state.counters["modules"] = listCount(IDC_AFTER);
}

void click(benchmark::State &state) {
    ensureNewcomers(state);
    for (auto _ : state) bench::sendCommand(IDC_LISTDIFF);
    state.counters["lines"] = listCount(IDC_DIFFS);
}

void registerAll(bool queryAvailable) {
    const auto timed = [](benchmark::internal::Benchmark *b) {
        b->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    timed(benchmark::RegisterBenchmark("floor/text", textFloor));
    if (queryAvailable) timed(benchmark::RegisterBenchmark("floor/query", queryFloor));
    timed(benchmark::RegisterBenchmark("snapshot/automatic", snapshot, MapsReader::Automatic));
    timed(benchmark::RegisterBenchmark("snapshot/text", snapshot, MapsReader::Text));
    if (queryAvailable) timed(benchmark::RegisterBenchmark("snapshot/query", snapshot, MapsReader::Query));
    benchmark::RegisterBenchmark("peer/lsof", peer, bench::lsofListing)
        ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("peer/shell", peer, bench::shellListing)
        ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
    timed(benchmark::RegisterBenchmark("click/snapshot", clickSnapshot));
    timed(benchmark::RegisterBenchmark("click/list differences", click));
}

void addRatio(bench::FigureTable &table, const bench::RecordingReporter &r, const std::string &what,
              const std::string &value, const std::string &baseline, const std::string &baselineName,
              bench::Goal goal, double target) {
    const auto v = r.milliseconds(value), b = r.milliseconds(baseline);
    if (!v || !b || *b <= 0) {
        table.missing(what, "no time for " + (v ? baseline : value));
        return;
    }
    table.add({what, *v, "ms", baselineName, *b, *v / *b, goal, target});
}

}  // namespace

int main(int argc, char **argv) {
    const int processes = std::atoi(bench::takeOption(argc, argv, "processes").value_or("500").c_str());
    const std::string tableFile = bench::takeOption(argc, argv, "table").value_or("");
    bench::initialize(argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

    auto started = bench::BusyMachine::start({.processes = processes});
    if (!started) {
        std::fprintf(stderr, "bench_snapshot: %s\n", started.reason().c_str());
        return 1;
    }
    load = started->get();
    std::printf("load: %zu helper processes, %zu libraries\n", load->helpers(), load->libraries());

    const bool queryAvailable = bench::Floors::queryAvailable();
    registerAll(queryAvailable);
    bench::RecordingReporter reporter;
    // The program's window holds the lists; its first paint took the before
    // snapshot, with the load in place and without the newcomers.
    bench::runProgram([&] { benchmark::RunSpecifiedBenchmarks(&reporter); });
    benchmark::Shutdown();

    const std::string n = std::to_string(processes);
    bench::FigureTable table;
    using bench::Goal;
    if (queryAvailable)
        addRatio(table, reporter, "snapshot, " + n + " processes (reader chosen at run time: query)",
                 "snapshot/automatic", "floor/query", "query floor", Goal::AtMost, 1.3);
    else
        table.missing("snapshot against the query floor, " + n + " processes", "this kernel has no PROCMAP_QUERY");
    addRatio(table, reporter, "snapshot, " + n + " processes, text reader", "snapshot/text", "floor/text",
             "text floor", Goal::AtMost, 1.3);
    addRatio(table, reporter, "lsof -n against a snapshot, " + n + " processes", "peer/lsof", "snapshot/automatic",
             "snapshot", Goal::AtLeast, 10);
    addRatio(table, reporter, "shell pipeline against a snapshot, " + n + " processes", "peer/shell",
             "snapshot/automatic", "snapshot", Goal::None, 0);
    addRatio(table, reporter, "click on List differences, " + n + " processes", "click/list differences",
             "click/snapshot", "one snapshot", Goal::AtMost, 2.5);
    if (const auto lines = reporter.counter("click/list differences", "lines"))
        std::printf("the click listed %.0f differences\n", *lines);
    const bool met = table.finish(tableFile);
    load = nullptr;
    started->reset();
    return met ? 0 : 3;
}
