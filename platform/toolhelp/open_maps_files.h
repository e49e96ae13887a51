// The maps files of the processes a scan read, kept open for the next scan.
// Opening /proc/PID/maps (the path walk, the access check, the file's set-up)
// and closing it costs the kernel about a sixth of a scan, while the
// PROCMAP_QUERY ioctl answers for the process's memory as it is at each call.
//
// The kernel binds a maps file to the memory its process had at open: once
// no process uses that memory (its process exited, or called exec), the
// ioctl answers ESRCH and the caller opens the file anew.  A child of vfork
// runs in its parent's memory until its exec, and that memory outlives the
// exec.  So the caller reads the process's flags before it opens a file and
// keeps with the file what it answers for (MapsFileTrust): its process's
// own memory, for good; a vfork child's shared memory, until the child's
// exec, checked at each reuse; a kernel thread's none.  That costs a read
// of /proc/PID/stat for each file opened, and nothing at the reuse of a
// file of the first kind.  What no trust covers: memory shared with a
// process other than the parent (a clone(CLONE_VM) child of the process's
// own, or a sibling made with CLONE_PARENT) that keeps it after the
// process's exec or exit (docs/toolhelp.md, "Kept maps files").
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform::toolhelp {

// What a kept file answers for, as found before it was opened.
struct MapsFileTrust {
    enum Kind : std::uint8_t {
        // The process's own memory, made by an exec before the file was
        // opened, or by its fork: the file answers for it until it ends.
        OwnMemory,
        // Its parent's memory, shared by a child that had not called exec
        // since its fork (vfork, posix_spawn): right while the process that
        // started at `startTime` still has not.
        UntilExec,
        // A kernel thread's: none, for as long as the thread lives.
        NoMemory,
    };
    Kind kind = OwnMemory;
    std::uint64_t startTime = 0;  // UntilExec: /proc/PID/stat's, to tell the process from a later one under its id
};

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

    // Before a scan: room for `expected` processes, to be found without
    // a lock; files kept beyond that room wait for endScan().  The calls
    // below may come from several threads at once, each for processes of
    // its own, each met once a scan.
    void beginScan(std::size_t expected);

    struct Kept {
        int fd = -1;
        MapsFileTrust trust;
        bool denied = false;  // no file: the process denied it (deny())
    };
    // The file kept for `pid` (fd -1 when there is none); a file found, or
    // a denial, counts as met by this scan.
    Kept find(int pid);
    // Whether keep() may find room: false once the budget is spent.
    bool hasRoom() const { return kept() < budget_; }
    // Keeps `fd`, open on pid's maps, which it then owns and closes; false
    // when there is no room, and the caller keeps the file.
    bool keep(int pid, int fd, MapsFileTrust trust);
    // Remembers that pid's maps file could not be opened (another user's
    // process): the next scan tries the file before anything else.
    void deny(int pid);
    // Closes pid's kept file (the kernel answered for it that it is stale),
    // or forgets its denial.
    void forget(int pid);

    // When the process ran short of descriptors, and no thread is inside
    // the calls above: closes every file kept (a later scan opens them
    // again) and halves the budget, so that the program's other files
    // find room.
    void giveBack();

    // After a scan, when no thread is inside the calls above: closes the
    // files of the processes the scan did not meet, and makes room for
    // those kept beyond the table's.
    void endScan();

    std::size_t kept() const { return kept_.load(std::memory_order_relaxed); }
    std::size_t budget() const { return budget_; }

private:
    struct Slot {
        std::atomic<int> pid{0};  // 0: free; set once, by the thread that takes the slot
        Kept file;                // from here on the process's own thread's, until endScan()
        std::uint32_t met = 0;    // the scan that last met it
    };

    struct Waiting {
        int pid;
        Kept file;
    };

    Slot *slotOf(int pid);
    Slot *take(int pid, std::size_t held);
    void hold(const Waiting &entry);
    void place(int pid, const Kept &file, std::uint32_t met);
    void resize(std::size_t length);

    std::unique_ptr<Slot[]> slots_;
    std::size_t length_ = 0;  // a power of two
    // Files kept in a scan that found the table half full (a first scan,
    // sized before /proc was listed to its end): placed by endScan().
    std::mutex waitingLock_;
    std::vector<Waiting> waiting_;
    std::size_t budget_;
    std::atomic<std::size_t> kept_{0};
    std::atomic<std::size_t> denied_{0};
    std::uint32_t scan_ = 0;
};

}  // namespace platform::toolhelp
