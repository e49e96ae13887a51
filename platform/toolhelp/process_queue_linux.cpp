#include "toolhelp/process_queue.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstddef>
#include <system_error>

namespace platform::toolhelp {

namespace {

// The directory is read in small batches, so that the threads can start on
// the first processes while the rest are being listed.
constexpr std::size_t kListingBytes = 4096;

// A process directory's name: decimal digits only, as the kernel writes it.
bool isPidName(std::string_view name) {
    return !name.empty() && name.size() <= 10 &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

PidName pidName(int pid) {
    PidName name{};
    const auto written = std::to_chars(name.text, name.text + sizeof name.text, pid);
    name.length = static_cast<std::uint8_t>(written.ptr - name.text);
    name.number = pid;
    return name;
}

ProcessQueue::ProcessQueue()
    : blocks_(std::make_unique<std::unique_ptr<PidName[]>[]>(kMaxBlocks)), listing_(kListingBytes) {}

void ProcessQueue::restart() {
    listed_ = 0;
    published_.store(0, std::memory_order_relaxed);
    next_.store(0, std::memory_order_relaxed);
}

bool ProcessQueue::add(std::string_view name) {
    PidName pid{};
    std::memcpy(pid.text, name.data(), name.size());
    pid.length = static_cast<std::uint8_t>(name.size());
    // Ten digits may exceed an int: such a process has no kept file.
    if (std::from_chars(name.data(), name.data() + name.size(), pid.number).ec != std::errc{}) pid.number = 0;
    return add(pid);
}

bool ProcessQueue::add(const PidName &pid) {
    if (listed_ == kMaxBlocks * kBlockNames) return false;
    std::unique_ptr<PidName[]> &block = blocks_[listed_ / kBlockNames];
    if (!block) block = std::make_unique<PidName[]>(kBlockNames);
    block[listed_ % kBlockNames] = pid;
    ++listed_;
    return true;
}

void ProcessQueue::publish(bool complete) {
    published_.store(static_cast<std::uint32_t>(listed_) | (complete ? kComplete : 0), std::memory_order_release);
    published_.notify_all();
}

bool ProcessQueue::listFrom(int directory, std::size_t enough) {
    for (;;) {
        const ssize_t got = ::getdents64(directory, listing_.data(), listing_.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            publish(true);
            errno = error;
            return false;
        }
        if (got == 0) {
            publish(true);
            return true;
        }
        for (ssize_t at = 0; at < got;) {
            dirent64 entry;
            // Entries are aligned for the kernel's struct; copy the head
            // rather than cast, then read the name in place.
            std::memcpy(&entry, listing_.data() + at, offsetof(dirent64, d_name));
            const char *name = listing_.data() + at + offsetof(dirent64, d_name);
            const std::string_view pid(name, ::strnlen(name, entry.d_reclen - offsetof(dirent64, d_name)));
            if (isPidName(pid) && !add(pid)) {
                publish(true);
                return true;
            }
            at += entry.d_reclen;
        }
        publish(false);
        if (listed_ >= enough) return true;
    }
}

}  // namespace platform::toolhelp
