#include "program_instance.h"

#include <cstdio>
#include <cstdlib>
#include <span>

#include "startup/module_image.h"
#include "user/window_system.h"

namespace testing_support {

HINSTANCE loadProgramInstance() {
    const std::span<const std::uint8_t> bytes(moduleResourcesBegin,
                                              static_cast<std::size_t>(moduleResourcesEnd - moduleResourcesBegin));
    auto instance = platform::WindowSystem::current().loadInstance(moduleName, bytes);
    if (!instance) {
        std::fprintf(stderr, "the program's resources do not load: %s\n", instance.reason().c_str());
        std::abort();
    }
    return *instance;
}

}  // namespace testing_support
