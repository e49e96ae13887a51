// The processes of one scan and how the scan's threads share them: the
// calling thread lists the process directories of /proc in small batches
// and publishes each, while the threads take the processes in chunks
// through an atomic index (docs/toolhelp.md, Threads).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "toolhelp/host_threads.h"

namespace platform::toolhelp {

// A process directory's name as the listing gave it, or a requested process
// id written out: "PID/maps" is put together from it.
struct PidName {
    char text[12];
    std::uint8_t length;
    int number;  // 0 when the name is too long for an int

    std::string_view view() const { return {text, length}; }
    bool operator==(const PidName &other) const {
        return length == other.length && std::memcmp(text, other.text, length) == 0;
    }
};

PidName pidName(int pid);

// "PID/FILE" relative to the root, put together by hand: snprintf would
// cost more than the ioctl that follows it.
struct PidPath {
    PidPath(const PidName &pid, std::string_view file) {
        std::memcpy(text, pid.text, pid.length);
        text[pid.length] = '/';
        std::memcpy(text + pid.length + 1, file.data(), file.size());
        text[pid.length + 1 + file.size()] = '\0';
    }
    char text[sizeof PidName::text + 8];
};

class ProcessQueue {
public:
    // Processes go out to the threads in chunks of this many, so that a
    // thread that met big processes does not hold up the others.
    static constexpr std::size_t kChunk = 8;

    ProcessQueue();

    // Empties the queue for the next scan.
    void restart();

    // Lists the process directories of `directory` into the queue,
    // publishing each batch as it comes; false, with errno set, when it
    // cannot be read.  Stops after the batch that brings the count to
    // `enough`; a later call goes on from there.  Opening files relative
    // to the directory does not move its offset, so the threads may do so
    // meanwhile.
    bool listFrom(int directory, std::size_t enough);

    // Adds a requested process; publish() hands it to the threads.  False
    // when the queue is full.
    bool add(const PidName &pid);
    // Hands the processes added so far to the threads; `complete`: no more
    // will come.
    void publish(bool complete);

    // The processes added so far; for the thread that lists.
    std::size_t listed() const { return listed_; }
    // Whether the listing has ended.
    bool complete() const { return (published_.load(std::memory_order_acquire) & kComplete) != 0; }

    // A thread's next chunk: the processes [begin, begin + count), once
    // they are published.  A thread that has caught up with the listing
    // sleeps until the next batch; count is 0 once the listing ended
    // before `begin`.
    struct Chunk {
        std::size_t begin;
        std::size_t count;
    };
    Chunk take() {
        const std::size_t begin = next_.fetch_add(kChunk, std::memory_order_relaxed);
        return {begin, await(begin)};
    }

    const PidName &operator[](std::size_t i) const { return blocks_[i / kBlockNames][i % kBlockNames]; }

private:
    // Names are kept in blocks that never move, so the threads read the
    // first while the listing writes the next.  Room for Linux's highest
    // process id (2^22); a made-up tree with more process directories is
    // cut there.
    static constexpr std::size_t kBlockNames = 4096;
    static constexpr std::size_t kMaxBlocks = (std::size_t{1} << 22) / kBlockNames + 1;
    static_assert(kBlockNames % kChunk == 0, "a chunk lies within one block");
    // Set in published_ once the listing is done.
    static constexpr std::uint32_t kComplete = std::uint32_t{1} << 31;

    bool add(std::string_view name);

    std::size_t await(std::size_t begin) const {
        for (;;) {
            const std::uint32_t state = published_.load(std::memory_order_acquire);
            const std::size_t ready = state & ~kComplete;
            if (ready >= begin + kChunk) return kChunk;
            if (state & kComplete) return ready > begin ? ready - begin : 0;
            published_.wait(state, std::memory_order_acquire);
        }
    }

    std::unique_ptr<std::unique_ptr<PidName[]>[]> blocks_;
    std::size_t listed_ = 0;  // the listing's own count, published in batches
    std::atomic<std::uint32_t> published_{0};  // the names the threads may read, and kComplete
    std::vector<char> listing_;                // getdents64's buffer
    // The first name no thread has taken: every thread takes from it, apart
    // from what the listing writes.
    alignas(kCacheLine) std::atomic<std::size_t> next_{0};
};

}  // namespace platform::toolhelp
