/*
 * Merges per-thread counts into one shortfall, and words the reason a scan failed when it listed
 * or read nothing.
 */
#include "toolhelp/scan_shortfall.h"

#include <cstring>

namespace platform::toolhelp {

void addCounts(ScanShortfall &shortfall, const ReadCounts &counts) {
    // Tested before the sum below, which would hide whether an earlier thread had already set the
    // error.
    if (counts.processesUnread > 0 && shortfall.processesUnread == 0) shortfall.unreadError = counts.unreadError;
    shortfall.processesUnread += counts.processesUnread;
    shortfall.processesCut += counts.processesCut;
}

std::optional<std::string> nothingRead(const std::string &procRoot, std::size_t listed, std::size_t read,
                                       const ScanShortfall &shortfall) {
    // Tested first, because an empty listing also has nothing read.
    if (listed == 0) return procRoot + " lists no processes";
    if (read == 0) {
        std::string reason = "no process in " + procRoot + " could be read";
        if (shortfall.processesUnread > 0) reason += std::string(": ") + std::strerror(shortfall.unreadError);
        return reason;
    }
    return std::nullopt;
}

}  // namespace platform::toolhelp
