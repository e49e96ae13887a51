#include "toolhelp/module_list.h"

#include <ctime>
#include <utility>

#include "toolhelp/proc_module_source.h"
#include "toolhelp/scan_notice.h"
#include "user/window_system.h"

namespace platform::toolhelp {

ModuleList &ModuleList::current() { return WindowSystem::current().part<ModuleList>(); }

ModuleSource &ModuleList::source() {
    if (installed_) return *installed_;
    if (!host_) host_ = std::make_unique<ProcModuleSource>();
    return *host_;
}

// A scan that could not list everything says so in the system's notice,
// which stays while the lists the program took from it may be shown.
const std::shared_ptr<const ModuleSnapshot> &ModuleList::takeScan() {
    walk_ = source().scan();
    walkMessage_ = message_;
    if (!walk_->shortfall().whole()) WindowSystem::current().setNotice(scanNotice(walk_->shortfall(), std::time(nullptr)));
    return walk_;
}

// Returned by value: the caller's share keeps this scan alive after a later one replaces `walk_`.
std::shared_ptr<const ModuleSnapshot> ModuleList::scanForWalk() { return takeScan(); }

const std::shared_ptr<const ModuleSnapshot> &ModuleList::scanForLookup() {
    // The source is asked last, and only about a scan of this same message.
    if (walk_ && walkMessage_ == message_ && source().stillCurrent(*walk_)) return walk_;
    return takeScan();
}

std::unique_ptr<ModuleSource> ModuleList::install(std::unique_ptr<ModuleSource> source) {
    walk_.reset();
    return std::exchange(installed_, std::move(source));
}

}  // namespace platform::toolhelp
