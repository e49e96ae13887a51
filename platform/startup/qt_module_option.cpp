#include "startup/qt_module_option.h"

#include <cstdlib>

#include "presentation/qt/qt_module.h"
#include "startup/program_module.h"

namespace platform {

namespace {

bool displayAnnounced() {
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char *value = std::getenv(name); value != nullptr && *value != '\0') return true;
    return false;
}

// TARVELIN_QT_MODULE, the module's path from the program's folder, is set
// by the build (platform/CMakeLists.txt).
Result<const PresentationOption *> qtEntry() {
    const Result<const void *> entry = programModuleSymbol(TARVELIN_QT_MODULE, qt::moduleEntry);
    if (!entry) return Failure{"its module cannot be loaded (" + entry.reason() + ")"};
    return static_cast<const PresentationOption *>(*entry);
}

}  // namespace

bool canRunQtModule(std::string &whyNot, PresentationHold &hold) {
    if (!displayAnnounced()) {
        whyNot = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    const Result<const PresentationOption *> qt = qtEntry();
    if (!qt) {
        whyNot = qt.reason();
        return false;
    }
    return (*qt)->canRun(whyNot, hold);
}

Result<std::unique_ptr<Presentation>> makeQtModulePresentation(int &argc, char **argv, const ModuleNames &module) {
    const Result<const PresentationOption *> qt = qtEntry();
    if (!qt) return Failure{qt.reason()};
    return (*qt)->make(argc, argv, module);
}

}  // namespace platform
