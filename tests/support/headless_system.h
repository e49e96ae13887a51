// A window system on the headless presentation, whose TOOLHELP reads a
// module table of the test's own or, made without one, this host's /proc.
// One object for both, so a test cannot get their order wrong.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "presentation/headless.h"
#include "toolhelp/module_source.h"
#include "user/window_system.h"

namespace testing_support {

using platform::toolhelp::ModuleRecord;

class HeadlessSystem {
public:
    HeadlessSystem();
    explicit HeadlessSystem(std::vector<ModuleRecord> modules);
    // On a presentation of the test's own (one that measures fonts its own
    // way, say), with a module table when `modules` holds one.
    HeadlessSystem(std::unique_ptr<platform::HeadlessPresentation> presentation,
                   std::optional<std::vector<ModuleRecord>> modules);
    HeadlessSystem(const HeadlessSystem &) = delete;
    HeadlessSystem &operator=(const HeadlessSystem &) = delete;

    platform::WindowSystem &windows() { return *system_; }
    platform::HeadlessPresentation &presentation() { return *presentation_; }

    // The table changes at once; ModuleFindName sees it on its next call.
    // Only for a system made with a table.
    void setModules(std::vector<ModuleRecord> modules, platform::toolhelp::ScanShortfall shortfall = {});

private:
    platform::HeadlessPresentation *presentation_;
    std::unique_ptr<platform::WindowSystem> system_;
    std::optional<platform::toolhelp::ScopedModuleTable> table_;  // last: it ends before the system
};

}  // namespace testing_support
