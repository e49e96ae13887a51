/*
 * Times two pieces of work against each other inside one benchmark loop. Each iteration runs both,
 * swaps which goes first for the next one, and adds wall, user and system time to running sums
 * that become per-iteration averages once the loop ends. Only the wall time of the measured work
 * goes to the benchmark library as the iteration's time; the rest is published as counters.
 */
#include "support/paired.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>

namespace bench {

namespace {

struct Cost {
    double wall = 0, user = 0, system = 0;  // milliseconds
};

double milliseconds(const timeval &t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

// What `work` costs, in wall time and in this process's CPU time.
Cost costOf(const std::function<void()> &work) {
    // RUSAGE_SELF covers the threads of this process but not its children, so the CPU time a
    // spawned program burns shows in the wall time only.
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    work();
    const auto end = std::chrono::steady_clock::now();
    ::getrusage(RUSAGE_SELF, &after);
    return {std::chrono::duration<double, std::milli>(end - start).count(),
            milliseconds(after.ru_utime) - milliseconds(before.ru_utime),
            milliseconds(after.ru_stime) - milliseconds(before.ru_stime)};
}

}  // namespace

void paired(benchmark::State &state, const std::function<void()> &measured, const std::function<void()> &baseline,
            bool settle, const std::function<void()> &reference) {
    Cost mine, theirs;
    double referenceWall = 0;
    bool baselineFirst = false;
    for (auto _ : state) {
        Cost a, b;
        const auto timeMeasured = [&] {
            if (settle) measured();
            a = costOf(measured);
        };
        const auto timeBaseline = [&] {
            if (settle) baseline();
            b = costOf(baseline);
            // Tied to the baseline's turn, so the reference directly follows it in either order.
            if (reference) {
                if (settle) reference();
                referenceWall += costOf(reference).wall;
            }
        };
        if (baselineFirst) {
            timeBaseline();
            timeMeasured();
        } else {
            timeMeasured();
            timeBaseline();
        }
        baselineFirst = !baselineFirst;
        state.SetIterationTime(a.wall / 1e3);
        mine.wall += a.wall, mine.user += a.user, mine.system += a.system;
        theirs.wall += b.wall, theirs.user += b.user, theirs.system += b.system;
    }
    // At least 1, so that a run without iterations does not divide by zero.
    const double n = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["baseline_ms"] = theirs.wall / n;
    if (reference) state.counters["reference_ms"] = referenceWall / n;
    state.counters["user_ms"] = mine.user / n;
    state.counters["sys_ms"] = mine.system / n;
    state.counters["baseline_user_ms"] = theirs.user / n;
    state.counters["baseline_sys_ms"] = theirs.system / n;
}

}  // namespace bench
