// A figure and its baseline measured in turns, one of each per iteration,
// so that both meet the same moment of a busy machine: the ratio of two
// separate runs drifts by more than the margins the goals leave.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

namespace bench {

// Runs `measured` and `baseline` once per iteration, in alternating order.
// The iteration's time is that of `measured` (the benchmark must use
// manual time); counters: baseline_ms, and the user and system CPU time of
// each (user_ms, sys_ms, baseline_user_ms, baseline_sys_ms), per iteration.
//
// With `settle`, an untimed run of each comes before its timed one, so that
// neither pays for what the other left behind (lsof leaves the kernel's
// caches stirred for the next reader of /proc).
//
// `reference`, when given, is timed in the same turns after the baseline
// (counter reference_ms): a third party, such as a floor, to tell what
// the ratio could be at best at that moment.
void paired(benchmark::State &state, const std::function<void()> &measured, const std::function<void()> &baseline,
            bool settle = false, const std::function<void()> &reference = {});

}  // namespace bench
