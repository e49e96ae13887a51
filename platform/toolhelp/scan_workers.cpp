#include "toolhelp/scan_workers.h"

#include "toolhelp/host_threads.h"

#include <algorithm>
#include <system_error>

namespace platform::toolhelp {

ScanWorkers::ScanWorkers(std::size_t helpers) : helpers_(helpers) { threads_.reserve(helpers); }

void ScanWorkers::startHelpers(std::size_t count) {
    if (threads_.size() >= count) return;
    // Signals stay with the program's own thread: the helpers start with
    // every signal blocked and keep that mask.
    const SignalShield shield;
    // A helper that cannot start leaves the job to those that did.
    try {
        while (threads_.size() < count) {
            // It waits for the next job, not for one that went before it.
            const std::size_t lane = threads_.size() + 1;
            threads_.emplace_back([this, lane, seen = generation_] { serve(lane, seen); });
        }
    } catch (const std::system_error &) {
    }
}

ScanWorkers::~ScanWorkers() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    for (std::thread &thread : threads_) thread.join();
}

std::size_t ScanWorkers::run(std::size_t count, const std::function<void(std::size_t)> &job) {
    if (count == 0) return 0;
    startHelpers(std::min(count, lanes()) - 1);
    count = std::min(count, started() + 1);
    if (count > 1) {
        {
            const std::lock_guard lock(mutex_);
            job_ = &job;
            count_ = count;
            running_ = count - 1;
            failure_ = nullptr;
            ++generation_;
        }
        wake_.notify_all();
    }
    std::exception_ptr mine;
    try {
        job(0);
    } catch (...) {
        mine = std::current_exception();
    }
    if (count > 1) {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return running_ == 0; });
        job_ = nullptr;
        if (!mine) mine = failure_;
        failure_ = nullptr;
    }
    if (mine) std::rethrow_exception(mine);
    return count;
}

void ScanWorkers::serve(std::size_t lane, std::uint64_t seen) {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return ending_ || generation_ != seen; });
        if (ending_) return;
        seen = generation_;
        if (lane >= count_) continue;  // a job with fewer lanes than helpers
        const std::function<void(std::size_t)> &job = *job_;
        lock.unlock();
        std::exception_ptr failed;
        try {
            job(lane);
        } catch (...) {
            failed = std::current_exception();
        }
        lock.lock();
        if (failed && !failure_) failure_ = failed;
        if (--running_ == 0) done_.notify_one();
    }
}

}  // namespace platform::toolhelp
