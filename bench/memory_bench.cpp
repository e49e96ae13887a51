// Peak resident memory of the program with 32,000 items in each of its
// three lists, against the program at rest with empty lists; both measured
// from outside, in processes of their own.
//
//   bench_memory [--table=FILE] [Google Benchmark options]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "resource.h"
#include "support/figures.h"
#include "support/process_watch.h"

namespace {

constexpr int kItems = 32000;

struct Measured {
    double peak = 0, resident = 0;
    std::string lists;
};

// Starts the program on `modules`, plays `commands`, and reads its memory once
// it has handled them.
void measure(benchmark::State &state, const std::string &modules, const std::vector<std::string> &commands) {
    for (auto _ : state) {
        // A fresh process for each iteration, because VmHWM is a high-water mark over the whole
        // life of a process and an earlier run would show through in a reused one.
        auto child = bench::ChildProcess::start({BENCH_PROGRAM, "--modules=" + modules});
        if (!child) {
            state.SkipWithError(child.reason().c_str());
            return;
        }
        for (const std::string &c : commands) (*child)->send(c);
        const auto lists = (*child)->settled();
        // Both values are read while the child is still alive, since its /proc entry loses them
        // once it exits. VmHWM is the highest resident size so far, VmRSS the present one.
        const auto peak = bench::statusBytes((*child)->pid(), "VmHWM");
        const auto resident = bench::statusBytes((*child)->pid(), "VmRSS");
        if (!lists || !peak || !resident) {
            state.SkipWithError("the program ended before it could be measured");
            return;
        }
        // Manual timing expects a time from each iteration. The constant says nothing about speed;
        // the table below is built from the counters alone.
        state.SetIterationTime(1);
        state.counters["peak_MiB"] = static_cast<double>(*peak) / (1 << 20);
        state.counters["rss_MiB"] = static_cast<double>(*resident) / (1 << 20);
        std::printf("lists (before after differences): %s\n", lists->c_str());
    }
}

}  // namespace

int main(int argc, char **argv) {
    // Taken ahead of the check for unrecognized arguments, which ends the run with status 2.
    const std::string tableFile = bench::takeOption(argc, argv, "table").value_or("");
    bench::initialize(argc, argv, false);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

    // The count goes as text into both the start option, 32000:ma, and the command "table 32000
    // mz". The two prefixes differ, so no name in the second table matches one in the first.
    const std::string items = std::to_string(kItems);
    const auto once = [](benchmark::internal::Benchmark *b) { b->Iterations(1)->UseManualTime(); };
    // A count of 0 makes an empty module table, which gives the baseline the same program and
    // window with nothing in its lists.
    once(benchmark::RegisterBenchmark("memory/at rest", measure, "0:ma", std::vector<std::string>{}));
    // Every after item is new, so each gets a difference line as well.
    once(benchmark::RegisterBenchmark("memory/full", measure, items + ":ma",
                                      std::vector<std::string>{"table " + items + " mz",
                                                               "click " + std::to_string(IDC_LISTDIFF)}));
    bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    bench::FigureTable table;
    const auto restPeak = reporter.counter("memory/at rest", "peak_MiB");
    const auto fullPeak = reporter.counter("memory/full", "peak_MiB");
    const auto restRss = reporter.counter("memory/at rest", "rss_MiB");
    const auto fullRss = reporter.counter("memory/full", "rss_MiB");
    // One missing value drops the whole set, because each row that follows needs both the full run
    // and the run at rest.
    if (!restPeak || !fullPeak || !restRss || !fullRss) {
        table.missing("peak resident memory", "the program could not be measured");
    } else {
        table.add({"peak resident memory, 3 × " + items + " items", *fullPeak, "MiB", "at rest, empty lists",
                   *restPeak, *fullPeak / *restPeak, bench::Goal::None, 0});
        table.add({"resident memory afterwards, 3 × " + items + " items", *fullRss, "MiB", "at rest, empty lists",
                   *restRss, *fullRss / *restRss, bench::Goal::None, 0});
        // Subtracting the run at rest leaves what the items added, spread over 3 × 32,000 = 96,000
        // of them. Peaks of 50 and 20 MiB would give 30 × 1,048,576 / 96,000, about 328 bytes
        // each.
        const double perItem = (*fullPeak - *restPeak) * (1 << 20) / (3.0 * kItems);
        const double perItemResident = (*fullRss - *restRss) * (1 << 20) / (3.0 * kItems);
        table.add({"peak bytes per item", perItem, "B", "", 0, 0, bench::Goal::None, 0});
        table.add({"resident bytes per item afterwards", perItemResident, "B", "", 0, 0, bench::Goal::None, 0});
    }
    // Status 3 means that the table did not finish well, which keeps it apart from the 2 for bad
    // arguments.
    return table.finish(tableFile) ? 0 : 3;
}
