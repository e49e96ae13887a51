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
    if (const char *factor = std::getenv("QT_SCALE_FACTOR"); factor != nullptr && *factor != '\0' &&
                                                              !usableScaleFactor(factor)) {
        std::fprintf(stderr, "%s: QT_SCALE_FACTOR \"%s\" is not a scale between 0.1 and 16; it is ignored.\n",
                     program.c_str(), messageText(factor).c_str());
        ::unsetenv("QT_SCALE_FACTOR");
    }
    return std::unique_ptr<Presentation>(
        std::make_unique<QtPresentation>(argc, argv, ApplicationNames{module.description, program}));
}

}  // namespace platform::qt
