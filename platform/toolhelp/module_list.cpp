/*
 * Serves module scans from the installed source, or else the host's, and keeps the latest one so
 * that lookups within a message can share it.
 */
#include "toolhelp/module_list.h"

#include <utility>

#include "toolhelp/proc_module_source.h"
#include "user/window_system.h"

namespace platform::toolhelp {

ModuleList &ModuleList::current() { return WindowSystem::current().part<ModuleList>(); }

ModuleSource &ModuleList::source() {
    if (installed_) return *installed_;
    if (!host_) host_ = std::make_unique<ProcModuleSource>();
    return *host_;
}

const std::shared_ptr<const ModuleSnapshot> &ModuleList::takeScan() {
    walk_ = source().scan();
    walkMessage_ = message_;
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
