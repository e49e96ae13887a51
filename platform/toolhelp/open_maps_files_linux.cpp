#include "toolhelp/open_maps_files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace platform::toolhelp {

namespace {

// Descriptors below this stay for the program's other files: a library
// that still waits with select() cannot watch one above FD_SETSIZE.
constexpr int kLowDescriptors = 1024;
// Room left above them for files opened while a scan runs.
constexpr std::size_t kSpare = 64;
constexpr std::size_t kMostKept = std::size_t{1} << 16;
// Kept files the descriptor table is grown for at once.
constexpr std::size_t kFirstRoom = 4096;
constexpr rlim_t kMostDescriptors = rlim_t{1} << 20;

std::size_t budgetFromLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    const rlim_t wanted = std::min(limit.rlim_max, kMostDescriptors);
    if (limit.rlim_cur < wanted) {
        rlimit raised = limit;
        raised.rlim_cur = wanted;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
    }
    const rlim_t low = kLowDescriptors + kSpare;
    if (limit.rlim_cur == RLIM_INFINITY) return kMostKept;
    return limit.rlim_cur > low ? std::min<std::size_t>(limit.rlim_cur - low, kMostKept) : 0;
}

// Grows the descriptor table for the first kept files now.  Growing it
// while the process has more than one thread waits for an RCU grace period
// (tens of milliseconds); the program makes its scanner before it starts
// any thread, and the table never shrinks.
void growDescriptorTable(std::size_t budget) {
    if (budget == 0) return;
    const int any = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (any < 0) return;
    const int highest = kLowDescriptors + static_cast<int>(std::min(budget, kFirstRoom)) - 1;
    if (const int placed = ::fcntl(any, F_DUPFD_CLOEXEC, highest); placed >= 0) ::close(placed);
    ::close(any);
}

std::size_t placeOf(int pid, std::size_t length) {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(pid)) *
                                     0x9E3779B97F4A7C15ull) >> 32) & (length - 1);
}

}  // namespace

OpenMapsFiles::OpenMapsFiles(std::size_t most)
    : budget_(std::min(most != 0 ? most : kMostKept, budgetFromLimit())) {
    growDescriptorTable(budget_);
}

OpenMapsFiles::~OpenMapsFiles() {
    for (std::size_t i = 0; i < length_; ++i)
        if (slots_[i].file.fd >= 0) ::close(slots_[i].file.fd);
    for (const Waiting &entry : waiting_)
        if (entry.file.fd >= 0) ::close(entry.file.fd);
}

void OpenMapsFiles::beginScan(std::size_t expected) {
    if (++scan_ == 0) ++scan_;  // 0 is no scan's
    std::size_t length = 256;
    while (length < 2 * (std::min(expected, kMostKept) + kSpare)) length *= 2;
    if (length > length_) resize(length);
}

OpenMapsFiles::Slot *OpenMapsFiles::slotOf(int pid) {
    if (length_ == 0 || pid <= 0) return nullptr;
    for (std::size_t i = placeOf(pid, length_), probes = 0; probes < length_; i = (i + 1) & (length_ - 1), ++probes) {
        const int there = slots_[i].pid.load(std::memory_order_acquire);
        if (there == pid) return &slots_[i];
        if (there == 0) return nullptr;  // only pid's own thread could have put it here
    }
    return nullptr;
}

OpenMapsFiles::Kept OpenMapsFiles::find(int pid) {
    Slot *slot = slotOf(pid);
    if (slot == nullptr || (slot->file.fd < 0 && !slot->file.denied)) return {};
    slot->met = scan_;
    return slot->file;
}

// pid's slot, taken now or kept from before, while the table holds fewer
// than half its length (`held`, this entry among them); nothing beyond.
OpenMapsFiles::Slot *OpenMapsFiles::take(int pid, std::size_t held) {
    // Beyond half the table the probes grow long: the entry waits for the
    // table to grow after the scan.
    if (held >= length_ / 2) return nullptr;
    for (std::size_t i = placeOf(pid, length_), probes = 0; probes < length_; i = (i + 1) & (length_ - 1), ++probes) {
        Slot &slot = slots_[i];
        int there = slot.pid.load(std::memory_order_acquire);
        if (there == 0 && slot.pid.compare_exchange_strong(there, pid, std::memory_order_acq_rel)) there = pid;
        if (there == pid) return &slot;
    }
    return nullptr;
}

void OpenMapsFiles::hold(const Waiting &entry) {
    const std::lock_guard<std::mutex> held(waitingLock_);
    waiting_.push_back(entry);
}

bool OpenMapsFiles::keep(int pid, int fd, MapsFileTrust trust) {
    if (length_ == 0 || pid <= 0) return false;
    const std::size_t count = kept_.fetch_add(1, std::memory_order_relaxed);
    if (count >= budget_) {
        kept_.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    // Up among the high descriptors, where no select() looks.
    const int high = ::fcntl(fd, F_DUPFD_CLOEXEC, kLowDescriptors);
    if (high < 0) {
        kept_.fetch_sub(1, std::memory_order_relaxed);
        return false;
    }
    ::close(fd);
    const Kept file{high, trust, false};
    if (Slot *slot = take(pid, count + denied_.load(std::memory_order_relaxed))) {
        slot->file = file;
        slot->met = scan_;
        return true;
    }
    hold({pid, file});
    return true;
}

void OpenMapsFiles::deny(int pid) {
    if (length_ == 0 || pid <= 0) return;
    const std::size_t count = denied_.fetch_add(1, std::memory_order_relaxed);
    const Kept denial{-1, {}, true};
    if (Slot *slot = take(pid, count + kept())) {
        slot->file = denial;
        slot->met = scan_;
        return;
    }
    hold({pid, denial});
}

void OpenMapsFiles::forget(int pid) {
    Slot *slot = slotOf(pid);
    if (slot == nullptr) return;
    if (slot->file.denied) {
        slot->file.denied = false;
        denied_.fetch_sub(1, std::memory_order_relaxed);
    }
    if (slot->file.fd < 0) return;
    ::close(slot->file.fd);
    slot->file.fd = -1;
    kept_.fetch_sub(1, std::memory_order_relaxed);
}

void OpenMapsFiles::giveBack() {
    for (std::size_t i = 0; i < length_; ++i) {
        Kept &file = slots_[i].file;
        if (file.fd >= 0) ::close(std::exchange(file.fd, -1));
    }
    for (const Waiting &entry : waiting_)
        if (entry.file.fd >= 0) ::close(entry.file.fd);
    std::erase_if(waiting_, [](const Waiting &entry) { return !entry.file.denied; });
    kept_.store(0, std::memory_order_relaxed);
    budget_ /= 2;
}

void OpenMapsFiles::endScan() {
    if (length_ == 0) return;
    bool gone = false;
    for (std::size_t i = 0; i < length_; ++i) {
        Slot &slot = slots_[i];
        if (slot.pid.load(std::memory_order_relaxed) == 0) continue;
        if ((slot.file.fd >= 0 || slot.file.denied) && slot.met == scan_) continue;
        if (slot.file.fd >= 0) {
            ::close(slot.file.fd);
            slot.file.fd = -1;
            kept_.fetch_sub(1, std::memory_order_relaxed);
        }
        if (slot.file.denied) {
            slot.file.denied = false;
            denied_.fetch_sub(1, std::memory_order_relaxed);
        }
        gone = true;
    }
    // Free slots would cut the probe sequences of the files still kept.
    std::size_t length = length_;
    while (length < 2 * (kept() + denied_.load(std::memory_order_relaxed) + kSpare)) length *= 2;
    if (gone || length > length_) resize(length);
    for (const Waiting &entry : waiting_) place(entry.pid, entry.file, scan_);
    waiting_.clear();
}

// Puts pid's file in the first free slot from its place, when no thread is
// inside the calls that take slots.
void OpenMapsFiles::place(int pid, const Kept &file, std::uint32_t met) {
    std::size_t at = placeOf(pid, length_);
    while (slots_[at].pid.load(std::memory_order_relaxed) != 0) at = (at + 1) & (length_ - 1);
    Slot &slot = slots_[at];
    slot.pid.store(pid, std::memory_order_relaxed);
    slot.file = file;
    slot.met = met;
}

// Puts the files kept into a table of `length` slots.
void OpenMapsFiles::resize(std::size_t length) {
    auto old = std::exchange(slots_, std::make_unique<Slot[]>(length));
    const std::size_t oldLength = std::exchange(length_, length);
    for (std::size_t i = 0; i < oldLength; ++i) {
        const Slot &from = old[i];
        if (from.file.fd < 0 && !from.file.denied) continue;
        place(from.pid.load(std::memory_order_relaxed), from.file, from.met);
    }
}

}  // namespace platform::toolhelp
