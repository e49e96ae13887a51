// One snapshot of a busy machine against the floors (the kernel's own cost
// of handing over the maps), against peers (lsof, a shell pipeline), and a
// click on "List differences" against one snapshot.  Each figure is
// measured in turns with its baseline (support/paired.h).
//
//   bench_snapshot --processes=N [--table=FILE] [Google Benchmark options]
#include <windows.h>

#include <benchmark/benchmark.h>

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
#include "support/paired.h"
#include "support/peers.h"
#include "support/program_session.h"
#include "toolhelp/module_source.h"
#include "toolhelp/proc_module_source.h"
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

// Automatic is the reader TOOLHELP uses on its own; Text forces the path
// taken where the kernel lacks the ioctl.
std::unique_ptr<platform::toolhelp::ScopedModuleSource> forceReader(MapsReader reader) {
    if (reader == MapsReader::Automatic) return nullptr;
    return std::make_unique<platform::toolhelp::ScopedModuleSource>(
        std::make_unique<platform::toolhelp::ProcModuleSource>(platform::toolhelp::ProcScanOptions{"/proc", reader, {}}));
}

void againstFloor(benchmark::State &state, MapsReader reader, bool queryFloor) {
    const auto forced = forceReader(reader);
    bench::Floors floors;
    bench::FloorCount count;
    bench::paired(state, snapshot, [&] { count = queryFloor ? floors.query() : floors.text(); });
    state.counters["modules"] = listCount(IDC_AFTER);
    state.counters["processes"] = static_cast<double>(count.processes);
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

void registerAll(bool queryAvailable, Newcomers &newcomers) {
    const auto timed = [](benchmark::internal::Benchmark *b) {
        b->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
    };
    timed(benchmark::RegisterBenchmark("snapshot/automatic", againstFloor, MapsReader::Automatic, queryAvailable));
    timed(benchmark::RegisterBenchmark("snapshot/text", againstFloor, MapsReader::Text, false));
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

}  // namespace

int main(int argc, char **argv) {
    const int processes = std::atoi(bench::takeOption(argc, argv, "processes").value_or("500").c_str());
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
    registerAll(queryAvailable, newcomers);
    bench::RecordingReporter reporter;
    // The program's window holds the lists; its first paint took the before
    // snapshot, with the load in place and without the newcomers.
    bench::runProgram([&] { benchmark::RunSpecifiedBenchmarks(&reporter); });
    benchmark::Shutdown();

    const std::string n = std::to_string(processes) + " processes";
    bench::FigureTable table;
    using bench::Goal;
    if (queryAvailable)
        addRatio(table, reporter, "snapshot, " + n + " (reader chosen at run time: query)", "snapshot/automatic",
                 "query floor", Goal::AtMost, 1.3);
    else
        addRatio(table, reporter, "snapshot, " + n + " (reader chosen at run time: text; no PROCMAP_QUERY)",
                 "snapshot/automatic", "text floor", Goal::AtMost, 1.3);
    addRatio(table, reporter, "snapshot, " + n + ", text reader", "snapshot/text", "text floor", Goal::AtMost, 1.3);
    // The peers are the figures, the snapshot their baseline: lsof's ratio must reach 10.
    addRatio(table, reporter, "lsof -n against a snapshot, " + n, "peer/lsof", "snapshot", Goal::AtLeast, 10);
    if (const auto lsof = reporter.milliseconds("peer/lsof"), floor = reporter.counter("peer/lsof", "reference_ms");
        lsof && floor && *floor > 0)
        table.add({"lsof -n against the floor, " + n + " (the best a snapshot could do)", *lsof, "ms",
                   queryAvailable ? "query floor" : "text floor", *floor, *lsof / *floor, Goal::None, 0});
    addRatio(table, reporter, "shell pipeline against a snapshot, " + n, "peer/shell", "snapshot", Goal::None, 0);
    addRatio(table, reporter, "click on List differences, " + n, "click/list differences", "one snapshot",
             Goal::AtMost, 2.5);
    if (const auto lines = reporter.counter("click/list differences", "lines"))
        std::printf("the click listed %.0f differences\n", *lines);
    return table.finish(tableFile) ? 0 : 3;
}
