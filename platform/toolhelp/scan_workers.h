// Threads that share one job at a time and sleep between jobs: the scanner
// spreads its reading of /proc over them, while its caller sees one
// synchronous call.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::toolhelp {

class ScanWorkers {
public:
    // Up to `helpers` threads besides the caller's, started as jobs first
    // need them.  They wait on a condition variable, so at rest they take
    // no CPU.
    explicit ScanWorkers(std::size_t helpers);
    // Wakes the helpers to end and joins them.
    ~ScanWorkers();
    ScanWorkers(const ScanWorkers &) = delete;
    ScanWorkers &operator=(const ScanWorkers &) = delete;

    // The most lanes run() can give: the helpers and the caller.
    std::size_t lanes() const { return helpers_ + 1; }
    // The helpers started so far.
    std::size_t started() const { return threads_.size(); }

    // Calls job(lane) for every lane below `count` (at most lanes(), fewer
    // if a helper could not be started): lane 0 on the calling thread, the
    // others on helpers, all at once.  Returns when every call has returned,
    // with the number of lanes that ran; the first exception any of them
    // threw is thrown again here, after the others are done.
    std::size_t run(std::size_t count, const std::function<void(std::size_t)> &job);

private:
    void serve(std::size_t lane, std::uint64_t seen);
    void startHelpers(std::size_t count);

    std::mutex mutex_;
    std::condition_variable wake_;  // a job is posted, or the helpers must end
    std::condition_variable done_;  // the last helper of a job is done
    const std::function<void(std::size_t)> *job_ = nullptr;
    std::size_t count_ = 0;
    std::size_t running_ = 0;        // helpers still inside the job
    std::uint64_t generation_ = 0;  // counts the jobs posted
    bool ending_ = false;
    std::exception_ptr failure_;
    std::size_t helpers_;
    std::vector<std::thread> threads_;
};

}  // namespace platform::toolhelp
