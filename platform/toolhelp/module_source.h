// Where TOOLHELP's module list comes from: the host's /proc by default, or a
// fixed table that a test installs in its place, in the current window
// system.
#pragma once

#include <memory>
#include <vector>

#include "toolhelp/module_snapshot.h"

namespace platform::toolhelp {

class ModuleSource {
public:
    virtual ~ModuleSource() = default;

    // The module list as it is now, in enumeration order.  ModuleFirst asks
    // for one each time.
    virtual std::shared_ptr<const ModuleSnapshot> scan() = 0;

    // Whether `taken`, a snapshot this source gave earlier while the same
    // message was being handled, still answers ModuleFindName.  A live
    // system cannot tell cheaply, so one scan serves the rest of the message;
    // a table knows exactly and says no once it has changed.
    virtual bool stillCurrent(const ModuleSnapshot &taken) const {
        (void)taken;
        return true;
    }
};

class ModuleList;

// Installs `source` as the module list of the current window system (there
// must be one) for as long as the guard lives; the previous source comes
// back when it goes.  Scans taken from the previous source are dropped
// either way.  A guard that outlives its window system has nothing to put
// back: the source went with the system.
class ScopedModuleSource {
public:
    explicit ScopedModuleSource(std::unique_ptr<ModuleSource> source);
    ~ScopedModuleSource();
    ScopedModuleSource(const ScopedModuleSource &) = delete;
    ScopedModuleSource &operator=(const ScopedModuleSource &) = delete;

private:
    ModuleList *list_;
    std::weak_ptr<const void> listAlive_;
    std::unique_ptr<ModuleSource> previous_;
};

// The test seam: a module table of the caller's own, enumerated in the order
// given, in place of /proc.  set() changes it in place (a module loads,
// unloads or changes its count); ModuleFindName sees the change at once.
// `shortfall` says what the table stands for a scan that could not list.
class ScopedModuleTable {
public:
    explicit ScopedModuleTable(std::vector<ModuleRecord> rows);
    void set(std::vector<ModuleRecord> rows, ScanShortfall shortfall = {});

private:
    class Table;
    explicit ScopedModuleTable(std::unique_ptr<Table> table);

    Table *table_;  // owned by the installed source
    ScopedModuleSource guard_;
};

}  // namespace platform::toolhelp
