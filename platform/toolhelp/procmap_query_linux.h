// The kernel's UAPI for the PROCMAP_QUERY ioctl on /proc/PID/maps (Linux
// 6.11), declared here because the installed headers predate it.  Whether
// the running kernel has it is found out by asking, never assumed from the
// headers.
#pragma once

#include <sys/ioctl.h>

#include <cstdint>

namespace platform::toolhelp {

struct procmap_query {
    std::uint64_t size;
    std::uint64_t query_flags;
    std::uint64_t query_addr;
    std::uint64_t vma_start;
    std::uint64_t vma_end;
    std::uint64_t vma_flags;
    std::uint64_t vma_page_size;
    std::uint64_t vma_offset;
    std::uint64_t inode;
    std::uint32_t dev_major;
    std::uint32_t dev_minor;
    std::uint32_t vma_name_size;
    std::uint32_t build_id_size;
    std::uint64_t vma_name_addr;
    std::uint64_t build_id_addr;
};
static_assert(sizeof(procmap_query) == 104, "procmap_query keeps the kernel's layout");

inline constexpr std::uint64_t PROCMAP_QUERY_VMA_EXECUTABLE = 0x04;
inline constexpr std::uint64_t PROCMAP_QUERY_COVERING_OR_NEXT_VMA = 0x10;
inline constexpr std::uint64_t PROCMAP_QUERY_FILE_BACKED_VMA = 0x20;
inline constexpr unsigned long PROCMAP_QUERY = _IOWR('f', 17, struct procmap_query);

}  // namespace platform::toolhelp
