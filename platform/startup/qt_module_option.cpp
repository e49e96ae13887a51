#include "startup/qt_module_option.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>

#include "presentation/qt/qt_module.h"
#include "startup/program_module.h"
#include "startup/qt_descriptors.h"

namespace platform {

namespace {

bool displayAnnounced() {
    // A variable set to an empty string counts as unset.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char *value = std::getenv(name); value != nullptr && *value != '\0') return true;
    return false;
}

// TARVELIN_QT_MODULE, the module's path from the program's folder, is set
// by the build (platform/CMakeLists.txt).
Result<const PresentationOption *> qtEntry() {
    const Result<const void *> entry = programModuleSymbol(TARVELIN_QT_MODULE, qt::moduleEntry);
    if (!entry) return Failure{"its module cannot be loaded (" + entry.reason() + ")"};
    // Nothing checks this cast: the symbol must name a PresentationOption object itself, not a
    // pointer to one, with the layout this program was compiled with.
    return static_cast<const PresentationOption *>(*entry);
}

// The descriptors this process has open, by /proc/self/fd, less the one
// that reads it; or by asking each number below the limit.
long openDescriptors(long limit) {
    if (DIR *folder = ::opendir("/proc/self/fd")) {
        long open = 0;
        while (const dirent *entry = ::readdir(folder))
            if (entry->d_name[0] != '.') ++open;
        ::closedir(folder);
        return open - 1;
    }
    long open = 0;
    for (int fd = 0; fd < std::min(limit, 65536L); ++fd)
        if (::fcntl(fd, F_GETFD) != -1) ++open;
    return open;
}

}  // namespace

bool processHasDescriptorsForQt(std::string &whyNot) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    const long most = static_cast<long>(std::min<rlim_t>(limit.rlim_cur, rlim_t{1} << 30));
    return enoughDescriptors(most, openDescriptors(most), whyNot);
}

bool canRunQtModule(std::string &whyNot, PresentationHold &hold) {
    if (!displayAnnounced()) {
        whyNot = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
    // Before Qt's libraries are loaded, which takes descriptors too.
    if (!processHasDescriptorsForQt(whyNot)) return false;
    const Result<const PresentationOption *> qt = qtEntry();
    if (!qt) {
        whyNot = qt.reason();
        return false;
    }
    return (*qt)->canRun(whyNot, hold);
}

Result<std::unique_ptr<Presentation>> makeQtModulePresentation(int &argc, char **argv, const ModuleNames &module) {
    // After a successful probe this dlopen only finds the module already loaded, but a failure is
    // still passed on as the reason.
    const Result<const PresentationOption *> qt = qtEntry();
    if (!qt) return Failure{qt.reason()};
    return (*qt)->make(argc, argv, module);
}

}  // namespace platform
