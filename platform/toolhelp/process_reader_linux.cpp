#include "toolhelp/process_reader_linux.h"

#include <fcntl.h>

#include <cerrno>
#include <string_view>

#include "toolhelp/file_descriptor.h"
#include "toolhelp/path_checks_linux.h"

namespace platform::toolhelp {

void ProcessReader::read(ReaderState &state, const PidName &pid) {
    std::optional<MapsFileTrust> trust;  // set when the file opened below may be kept
    if (kept_ != nullptr && reader_.load(std::memory_order_relaxed) != MapsReader::Text) {
        if (const OpenMapsFiles::Kept file = kept_->find(pid.number); file.fd >= 0) {
            if (readKept(state, pid, file)) return;
            // It exited, called exec (a new memory, perhaps another
            // process under the same id) or the walk failed: afresh.
            kept_->forget(pid.number);
        } else if (file.denied) {
            // Its file was denied to the last scan: while it still is,
            // its flags are not worth reading.
            if (!FileDescriptor(openMaps(pid)).valid()) {
                if (lacksResources(errno)) state.retry.emplace_back(pid, errno);
                return;
            }
            kept_->forget(pid.number);
        }
        if (kept_->hasRoom()) trust = trust_.ofNextFile(pid);
    }
    FileDescriptor maps(openMaps(pid));
    if (!maps.valid()) {
        if (lacksResources(errno))
            state.retry.emplace_back(pid, errno);
        else if (trust && (errno == EACCES || errno == EPERM))
            kept_->deny(pid.number);
        return;
    }
    ++state.counts.processesRead;
    if (trust && trust->kind == MapsFileTrust::NoMemory) {
        // A kernel thread: nothing to read, now or in any later scan.
        if (kept_->keep(pid.number, maps.get(), *trust)) maps.release();
        return;
    }
    state.census.beginProcess();
    if (reader_.load(std::memory_order_relaxed) != MapsReader::Text) {
        switch (const QueryOutcome outcome = state.query.query(maps.get())) {
        case QueryOutcome::Done:
        case QueryOutcome::Cut:
            state.query.addTo(state.census);
            if (outcome == QueryOutcome::Cut) ++state.counts.processesCut;
            if (trust && kept_->keep(pid.number, maps.get(), *trust)) maps.release();
            [[fallthrough]];
        case QueryOutcome::NoMemory: {
            // Automatic becomes Query; a Text that another thread chose stays.
            MapsReader automatic = MapsReader::Automatic;
            reader_.compare_exchange_strong(automatic, MapsReader::Query, std::memory_order_relaxed);
            return;
        }
        case QueryOutcome::Unsupported:
            if (asked_ == MapsReader::Query) {
                queryMissing_.store(true, std::memory_order_relaxed);
                return;
            }
            reader_.store(MapsReader::Text, std::memory_order_relaxed);
            break;
        case QueryOutcome::Failed:
            break;  // a name too long for the ioctl, or the process went: try the text
        }
    }
    readText(state, pid, maps.get());
}

int ProcessReader::openMaps(const PidName &pid) const {
    return ::openat(root_, PidPath(pid, "maps").text, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}

// Reads `pid` through the file kept for it; false when the file no longer
// answers for the process.
bool ProcessReader::readKept(ReaderState &state, const PidName &pid, const OpenMapsFiles::Kept &file) {
    switch (trust_.check(pid, file)) {
    case MapsFileTrustCheck::KeptFile::Stale:
        return false;
    case MapsFileTrustCheck::KeptFile::Empty:
        ++state.counts.processesRead;
        return true;
    case MapsFileTrustCheck::KeptFile::Ask:
        break;
    }
    const QueryOutcome outcome = state.query.query(file.fd);
    if (outcome != QueryOutcome::Done && outcome != QueryOutcome::Cut) return false;
    ++state.counts.processesRead;
    state.census.beginProcess();
    state.query.addTo(state.census);
    if (outcome == QueryOutcome::Cut) ++state.counts.processesCut;
    return true;
}

void ProcessReader::readText(ReaderState &state, const PidName &pid, int fd) {
    const ProcessRootCheck check(root_, pid.view());
    switch (state.text.read(fd, [&](std::string_view lines) { state.census.addMapsText(lines, &check); })) {
    case MapsTextReader::Outcome::Done:
        break;
    case MapsTextReader::Outcome::Cut:
        ++state.counts.processesCut;
        break;
    case MapsTextReader::Outcome::Failed:
        // Part of it may be counted already: it cannot be read again.
        if (lacksResources(errno)) state.counts.unread(errno);
        break;  // else it exited, or went on with exec, while it was read
    }
}

}  // namespace platform::toolhelp
