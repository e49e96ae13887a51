/*
 * Builds a window system on a headless presentation and, when records are given, puts a module
 * table in place after it.
 */
#include "headless_system.h"

#include <cstdio>
#include <cstdlib>

#include "controls/builtin_classes.h"

namespace testing_support {

HeadlessSystem::HeadlessSystem() : HeadlessSystem(std::make_unique<platform::HeadlessPresentation>(), std::nullopt) {}

HeadlessSystem::HeadlessSystem(std::vector<ModuleRecord> modules)
    : HeadlessSystem(std::make_unique<platform::HeadlessPresentation>(), std::move(modules)) {}

// The raw pointer is taken before the move empties `presentation`; this relies on presentation_
// being declared ahead of system_.
HeadlessSystem::HeadlessSystem(std::unique_ptr<platform::HeadlessPresentation> presentation,
                               std::optional<std::vector<ModuleRecord>> modules)
    : presentation_(presentation.get()), system_(std::make_unique<platform::WindowSystem>(std::move(presentation), platform::builtInClasses())) {
    if (modules) table_.emplace(std::move(*modules));
}

void HeadlessSystem::setModules(std::vector<ModuleRecord> modules, platform::toolhelp::ScanShortfall shortfall) {
    // With no table there is nothing to replace, so the test process aborts here.
    if (!table_) {
        std::fputs("HeadlessSystem: setModules on a system that reads /proc\n", stderr);
        std::abort();
    }
    table_->set(std::move(modules), std::move(shortfall));
}

}  // namespace testing_support
