// The difference pass on module lists of 1,000 to 32,000 items, both
// options on: how its cost grows with the size of the lists.
//
//   bench_pass [--table=FILE] [Google Benchmark options]
#include <windows.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "compare.h"
#include "globals.h"
#include "resource.h"
#include "support/figures.h"
#include "support/module_tables.h"
#include "support/program_session.h"
#include "toolhelp/module_source.h"
#include "user/window_system.h"

namespace {

// Keep these in ascending order: the first size is the baseline of every ratio, and the last is
// the one row with a target to meet.
constexpr int kSizes[] = {1000, 2000, 4000, 8000, 16000, 32000};
// One module in 16 is new and the next has another count: n/8 lines.
constexpr int kEvery = 16;

// Used both to register a run and to look up its time, so the two names cannot drift apart.
std::string nameFor(int size) { return "pass/" + std::to_string(size); }

// Fills one list, in a message of its own, from the module table in force at that moment.
void fill(int listId) {
    platform::WindowSystem::current().beginMessage();
    FillModuleList(hMainWnd, listId);
}

// Times the difference pass alone: both lists are filled before the loop and stay as they are, and
// only the differences list is rebuilt in each iteration.
void pass(benchmark::State &state, int size) {
    const auto before = bench::moduleTable(size, "mb");
    platform::toolhelp::ScopedModuleTable table(before);
    fill(IDC_BEFORE);
    // Must come between the two fills. Without the change both lists would hold the same modules
    // and the pass would have nothing to report.
    table.set(bench::changedTable(before, kEvery));
    fill(IDC_AFTER);
    byName = 1;
    byCount = 1;
    for (auto _ : state) {
        // Each pass starts from an empty list, so lines do not pile up over the iterations; the
        // clearing is part of the measured time.
        SendDlgItemMessage(hMainWnd, IDC_DIFFS, LB_RESETCONTENT, 0, 0);
        platform::WindowSystem::current().beginMessage();
        ListDifferences(hMainWnd, IDC_DIFFS, IDC_BEFORE, IDC_AFTER);
    }
    // Read after the last iteration, as a check on the input: n/8 means about 125 lines for 1,000
    // items.
    state.counters["lines"] = static_cast<double>(SendDlgItemMessage(hMainWnd, IDC_DIFFS, LB_GETCOUNT, 0, 0));
    state.counters["items"] = static_cast<double>(SendDlgItemMessage(hMainWnd, IDC_AFTER, LB_GETCOUNT, 0, 0));
    state.SetComplexityN(size);
}

}  // namespace

int main(int argc, char **argv) {
    const std::string tableFile = bench::takeOption(argc, argv, "table").value_or("");
    bench::initialize(argc, argv, true);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;

    for (const int size : kSizes)
        benchmark::RegisterBenchmark(nameFor(size).c_str(), pass, size)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.2)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true);
    bench::RecordingReporter reporter;
    // The runs happen inside the program because the pass works on the list boxes of hMainWnd.
    bench::runProgram([&] { benchmark::RunSpecifiedBenchmarks(&reporter); });
    benchmark::Shutdown();

    bench::FigureTable table;
    const int smallest = kSizes[0];
    const auto base = reporter.milliseconds(nameFor(smallest));
    for (const int size : kSizes) {
        if (size == smallest) continue;
        const auto t = reporter.milliseconds(nameFor(size));
        const std::string what = "difference pass, " + std::to_string(size) + " items per list";
        if (!t || !base) {
            table.missing(what, "no time");
            continue;
        }
        // n log n from the smallest size: the bound the pass must keep to.
        const double growth = size / double(smallest);
        // For 2,000 items this is 2 × 10.97 / 9.97, about 2.2; for 32,000 it is 32 × 14.97 / 9.97,
        // about 48. The last row is held to 64 instead, still far below the 1,024 of quadratic
        // growth.
        const double bound = growth * std::log2(double(size)) / std::log2(double(smallest));
        table.add({what, *t, "ms", std::to_string(smallest) + " items", *base, *t / *base,
                   size == kSizes[std::size(kSizes) - 1] ? bench::Goal::AtMost : bench::Goal::None,
                   size == kSizes[std::size(kSizes) - 1] ? 64.0 : bound});
    }
    return table.finish(tableFile) ? 0 : 3;
}
