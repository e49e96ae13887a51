// The maps files of the processes a scan read, kept open for the next scan.
// Opening /proc/PID/maps (the path walk, the access check, the file's set-up)
// and closing it cost the kernel about a sixth of a scan, while the
// PROCMAP_QUERY ioctl answers for the process's memory as it is at each call.
//
// A kept file answers for the process it was opened for, and for its memory
// of that time: once that process has exited or called exec, the kernel
// answers ESRCH, and the caller opens the file anew.  So a kept file does
// not answer for another process that took the same id, unless a sibling
// made with clone(CLONE_VM) keeps the old memory alive (docs/toolhelp.md).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::toolhelp {

class OpenMapsFiles {
public:
    // At most `most` files are kept (0: no number of its own), and never
    // more than the file limit leaves above the low descriptors, which stay
    // for the program's other files; the soft limit is raised to the hard
    // one first.  Made before the program starts threads, it grows the
    // descriptor table for them at no cost (see the source).
    explicit OpenMapsFiles(std::size_t most = 0);
    ~OpenMapsFiles();  // closes every file kept
    OpenMapsFiles(const OpenMapsFiles &) = delete;
    OpenMapsFiles &operator=(const OpenMapsFiles &) = delete;

    // Before a scan: room for `expected` processes.  The calls below may
    // come from several threads at once, each for processes of its own.
    void beginScan(std::size_t expected);

    // The file kept for `pid`, or -1; a file found counts as met by this scan.
    int find(int pid);
    // Keeps `fd`, open on pid's maps, which it then owns and closes; false
    // when there is no room, and the caller keeps the file.
    bool keep(int pid, int fd);
    // Closes pid's kept file: the kernel answered for it that it is stale.
    void forget(int pid);

    // After a scan, when no thread is inside the calls above: closes the
    // files of the processes the scan did not meet.
    void endScan();

    std::size_t kept() const { return kept_.load(std::memory_order_relaxed); }
    std::size_t budget() const { return budget_; }

private:
    struct Slot {
        std::atomic<int> pid{0};  // 0: free; set once, by the thread that takes the slot
        int fd = -1;              // from here on the process's own thread's, until endScan()
        std::uint32_t met = 0;    // the scan that last met it
    };

    Slot *slotOf(int pid);
    void resize(std::size_t length);

    std::unique_ptr<Slot[]> slots_;
    std::size_t length_ = 0;  // a power of two
    std::size_t budget_;
    std::atomic<std::size_t> kept_{0};
    std::uint32_t scan_ = 0;
};

}  // namespace platform::toolhelp
