#include "presentation/qt/qt_option.h"

#include <cstdio>
#include <cstdlib>

#include "presentation/qt/display_probe.h"
#include "presentation/qt/qt_presentation.h"
#include "support/message_text.h"
#include "support/text.h"

namespace platform::qt {

bool canRunQt(std::string &whyNot, PresentationHold &hold) {
    const Result<PlatformChoice> chosen = choosePlatform(processDisplayEnvironment(), systemDisplayChecks());
    if (!chosen) {
        whyNot = chosen.reason();
        return false;
    }
    // Qt gets the entry that was found to open, not a list whose earlier
    // entries would end the process.
    if (chosen->entry.empty())
        ::unsetenv("QT_QPA_PLATFORM");
    else
        ::setenv("QT_QPA_PLATFORM", chosen->entry.c_str(), 1);
    hold = chosen->hold;
    return true;
}

Result<std::unique_ptr<Presentation>> makeQtPresentation(int &argc, char **argv, const ModuleNames &module) {
    const std::string program = lowercase(module.name);
    for (const RefusedScale &refused : refusedScales(processScaleEnvironment())) {
        std::fprintf(stderr, "%s: %s \"%s\" is not %s; it is ignored.\n", program.c_str(), refused.variable.c_str(),
                     messageText(refused.value).c_str(), refused.wanted.c_str());
        ::unsetenv(refused.variable.c_str());
    }
    // canRunQt chose the platform and set QT_QPA_PLATFORM to it; a -platform
    // left in argv would overrule it.
    removePlatformArguments(argc, argv);
    return std::unique_ptr<Presentation>(
        std::make_unique<QtPresentation>(argc, argv, ApplicationNames{module.description, program}));
}

}  // namespace platform::qt
