// TOOLHELP's module list, one per window system: the source a test
// installed (or the host's /proc), the scan being walked and the message it
// was taken in.  The window system owns it, so the host's source, and with
// it every file's name and handle, lasts as long as the window system does.
// The program calls these from its one thread.
#pragma once

#include <cstdint>
#include <memory>

#include "toolhelp/module_snapshot.h"
#include "toolhelp/module_source.h"
#include "user/system_part.h"

namespace platform::toolhelp {

class ModuleList : public SystemPart {
public:
    // The module list of the current window system; there must be one, as
    // for every call of the API.
    static ModuleList &current();

    // A fresh scan, which ModuleNext then walks (ModuleFirst).
    std::shared_ptr<const ModuleSnapshot> scanForWalk();

    // The scan that ModuleNext walks, or none before the first.
    const std::shared_ptr<const ModuleSnapshot> &walk() const { return walk_; }

    // The scan taken during this message if the source says it still holds,
    // else a fresh one, which becomes the walk (ModuleFindName).  Held here
    // until the next scan: a lookup reads it without taking a share.
    const std::shared_ptr<const ModuleSnapshot> &scanForLookup();

    void messageBegins() override { ++message_; }

    // Takes `host` as the host's source: the start-up code makes it, and
    // begins its first scan, before there is a window system.
    void adoptHost(std::unique_ptr<ModuleSource> host) { host_ = std::move(host); }

    // Puts `source` (null: the host's /proc) in place of the installed one
    // and hands that back.  Scans taken from the one before are dropped.
    std::unique_ptr<ModuleSource> install(std::unique_ptr<ModuleSource> source);

    // Lives as long as this list: a guard that outlives the window system
    // can tell that it has nothing left to put back.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }

private:
    ModuleSource &source();
    const std::shared_ptr<const ModuleSnapshot> &takeScan();

    std::unique_ptr<ModuleSource> installed_;  // none: the host's
    std::unique_ptr<ModuleSource> host_;       // made on first use
    std::shared_ptr<const ModuleSnapshot> walk_;
    std::uint64_t walkMessage_ = 0;  // the message `walk_` was taken in
    std::uint64_t message_ = 0;      // counts the messages begun
    std::shared_ptr<const void> lifetime_ = std::make_shared<char>();
};

}  // namespace platform::toolhelp
