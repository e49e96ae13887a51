#include "toolhelp/maps_readers_linux.h"

#include <sys/ioctl.h>

#include <algorithm>

#include "toolhelp/module_census.h"
#include "toolhelp/procmap_query_linux.h"

namespace platform::toolhelp {

QueryOutcome MapsQueryReader::query(int fd) {
    answers_.clear();
    names_.clear();
    std::uint64_t address = 0;
    for (;;) {
        procmap_query q{};
        q.size = sizeof q;
        q.query_flags = PROCMAP_QUERY_COVERING_OR_NEXT_VMA | PROCMAP_QUERY_FILE_BACKED_VMA | PROCMAP_QUERY_VMA_EXECUTABLE;
        q.query_addr = address;
        q.vma_name_addr = reinterpret_cast<std::uintptr_t>(name_.data());
        q.vma_name_size = static_cast<std::uint32_t>(name_.size());
        if (::ioctl(fd, PROCMAP_QUERY, &q) != 0) {
            if (errno == EINTR) continue;
            if (errno == ENOENT) return QueryOutcome::Done;
            // No memory map at all (a kernel thread, a process that
            // exited): nothing to read as text either.
            if (errno == ESRCH && address == 0 && answers_.empty()) return QueryOutcome::NoMemory;
            // Only the first answer tells whether the kernel knows the
            // ioctl; later the same errors mean the walk went wrong.
            if ((errno == ENOTTY || errno == EINVAL) && address == 0 && answers_.empty())
                return QueryOutcome::Unsupported;
            return QueryOutcome::Failed;
        }
        const std::size_t length = ::strnlen(name_.data(), std::min<std::size_t>(q.vma_name_size, name_.size()));
        if (answers_.size() == kMaxQueryAnswers || names_.size() + length > kMaxMapsBytes) return QueryOutcome::Cut;
        answers_.push_back({q.dev_major, q.dev_minor, q.inode, names_.size(), length});
        names_.append(name_.data(), length);
        if (q.vma_end <= address) return QueryOutcome::Failed;  // no progress: never spin
        address = q.vma_end;
    }
}

void MapsQueryReader::addTo(ModuleCensus &census) const {
    const std::string_view names = names_;
    for (const Answer &a : answers_)
        census.addMapping(a.deviceMajor, a.deviceMinor, a.inode, names.substr(a.nameStart, a.nameLength), PathForm::Raw);
}

}  // namespace platform::toolhelp
