// The scanner's worker threads: every lane of a job runs once, on threads of
// their own, and the call returns only when all are done.

#include <pthread.h>
#include <signal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "toolhelp/host_threads.h"
#include "toolhelp/scan_workers.h"

namespace {

using platform::toolhelp::ScanWorkers;

// Jobs of every width in turn, so a helper left out of one job must take
// part in the next, and helpers start only once a job needs them (after
// jobs they must not run): each lane runs exactly once per job, and the
// caller sees everything the lanes wrote once run() returns.
TEST(ScanWorkers, EveryLaneRunsOncePerJobWhateverTheWidth) {
    ScanWorkers workers(5);
    ASSERT_EQ(workers.lanes(), 6u);
    EXPECT_EQ(workers.started(), 0u);
    for (int round = 0; round < 200; ++round) {
        const std::size_t width = 1 + static_cast<std::size_t>(round) % 8;  // past lanes() too
        SCOPED_TRACE(width);
        std::vector<int> calls(8, 0);  // plain ints: each lane writes its own
        std::vector<std::thread::id> threads(8);
        const std::size_t ran = workers.run(width, [&](std::size_t lane) {
            ++calls[lane];
            threads[lane] = std::this_thread::get_id();
        });
        EXPECT_EQ(ran, std::min(width, workers.lanes()));
        if (round < 6) {
            EXPECT_EQ(workers.started(), width - 1) << "helpers start as jobs need them";
        }
        for (std::size_t lane = 0; lane < calls.size(); ++lane)
            EXPECT_EQ(calls[lane], lane < ran ? 1 : 0) << "lane " << lane;
        EXPECT_EQ(threads[0], std::this_thread::get_id()) << "lane 0 is the caller's";
        EXPECT_EQ(std::set<std::thread::id>(threads.begin(), threads.begin() + static_cast<std::ptrdiff_t>(ran)).size(),
                  ran)
            << "each lane on a thread of its own";
    }
}

// A helper still working holds up the call: nothing of the job may be left
// running when run() returns.
TEST(ScanWorkers, ReturnsOnlyWhenTheSlowestLaneIsDone) {
    ScanWorkers workers(3);
    std::atomic<int> finished{0};
    workers.run(4, [&](std::size_t lane) {
        if (lane == 3) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished.fetch_add(1);
    });
    EXPECT_EQ(finished.load(), 4);
}

TEST(ScanWorkers, AnExceptionOfAnyLaneReachesTheCallerAfterTheOthersAreDone) {
    ScanWorkers workers(3);
    for (const std::size_t failing : {std::size_t{0}, std::size_t{2}}) {
        SCOPED_TRACE(failing);
        std::atomic<int> finished{0};
        EXPECT_THROW(workers.run(4,
                                 [&](std::size_t lane) {
                                     if (lane == failing) throw std::runtime_error("lane failed");
                                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                     finished.fetch_add(1);
                                 }),
                     std::runtime_error);
        EXPECT_EQ(finished.load(), 3);
    }
    // The workers still serve the next job.
    std::atomic<int> lanes{0};
    workers.run(4, [&](std::size_t) { lanes.fetch_add(1); });
    EXPECT_EQ(lanes.load(), 4);
}

// Signals go to the program's own thread (the terminal's resize and stop
// handlers), never to a helper; the caller's mask is left as it was.
TEST(ScanWorkers, HelpersBlockEverySignalAndTheCallerKeepsItsMask) {
    sigset_t before;
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &before), 0);
    ScanWorkers workers(2);
    std::mutex mutex;
    std::vector<bool> blocked(3);
    workers.run(3, [&](std::size_t lane) {
        sigset_t mask;
        pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        const std::lock_guard lock(mutex);
        blocked[lane] = sigismember(&mask, SIGWINCH) == 1 && sigismember(&mask, SIGTERM) == 1 &&
                        sigismember(&mask, SIGINT) == 1;
    });
    EXPECT_FALSE(blocked[0]) << "the caller keeps its own mask";
    EXPECT_TRUE(blocked[1]);
    EXPECT_TRUE(blocked[2]);
    sigset_t after;
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, nullptr, &after), 0);
    EXPECT_EQ(sigismember(&after, SIGWINCH), sigismember(&before, SIGWINCH));
}

TEST(UsableCpus, FollowsTheAffinityMask) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    const int available = CPU_COUNT(&original);
    EXPECT_EQ(platform::toolhelp::usableCpus(), static_cast<std::size_t>(available));
    if (available < 2) GTEST_SKIP() << "one CPU: nothing to narrow";
    // The first CPU of the mask alone.
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &original)) {
            CPU_SET(cpu, &one);
            break;
        }
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const std::size_t narrowed = platform::toolhelp::usableCpus();
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(narrowed, 1u);
}

}  // namespace
