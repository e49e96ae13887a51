#include "presentation/qt/qt_option.h"

#include <cctype>

#include "presentation/qt/display_probe.h"
#include "presentation/qt/qt_presentation.h"
#include "startup/module_image.h"

namespace platform::qt {

bool canRunQt(std::string &whyNot) {
    return canReachDisplay(processDisplayEnvironment(), systemDisplayChecks(), whyNot);
}

std::unique_ptr<Presentation> makeQtPresentation(int &argc, char **argv, const char *applicationName) {
    std::string desktopFile = moduleName;
    for (char &c : desktopFile) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::make_unique<QtPresentation>(argc, argv, ApplicationNames{applicationName, desktopFile});
}

}  // namespace platform::qt
