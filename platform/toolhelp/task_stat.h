// The fields of /proc/PID/stat that tell which memory a maps file opened
// next is bound to (docs/toolhelp.md, "Kept maps files").
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::toolhelp {

// Bits of the task's flags (PF_* in the kernel's sched.h).
inline constexpr std::uint64_t kTaskForkedNoExec = 0x40;       // PF_FORKNOEXEC: no exec since its fork
inline constexpr std::uint64_t kTaskKernelThread = 0x00200000;  // PF_KTHREAD

struct TaskStat {
    int parent = 0;               // field 4
    std::uint64_t flags = 0;      // field 9
    std::uint64_t startTime = 0;  // field 22: clock ticks after boot
};

// Fields 4, 9 and 22 of the text, or nothing when it does not hold them.
// The command name (field 2) may hold blanks and parentheses: the fields
// are counted from the last ')'.  The text may end after any field from
// 22 on, and must hold field 22 whole.
std::optional<TaskStat> parseTaskStat(std::string_view text);

}  // namespace platform::toolhelp
