#include "headless_system.h"

#include <cstdio>
#include <cstdlib>

namespace testing_support {

HeadlessSystem::HeadlessSystem() {
    auto presentation = std::make_unique<platform::HeadlessPresentation>();
    presentation_ = presentation.get();
    system_ = std::make_unique<platform::WindowSystem>(std::move(presentation));
}

HeadlessSystem::HeadlessSystem(std::vector<ModuleRecord> modules) : HeadlessSystem() {
    table_.emplace(std::move(modules));
}

void HeadlessSystem::setModules(std::vector<ModuleRecord> modules) {
    if (!table_) {
        std::fputs("HeadlessSystem: setModules on a system that reads /proc\n", stderr);
        std::abort();
    }
    table_->set(std::move(modules));
}

}  // namespace testing_support
