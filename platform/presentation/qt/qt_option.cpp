#include "presentation/qt/qt_option.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "presentation/qt/display_probe.h"
#include "presentation/qt/qt_presentation.h"
#include "startup/module_image.h"
#include "support/message_text.h"

namespace platform::qt {

namespace {

std::string programName() {
    std::string name = moduleName;
    for (char &c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

}  // namespace

bool canRunQt(std::string &whyNot) {
    const Result<std::string> chosen = choosePlatform(processDisplayEnvironment(), systemDisplayChecks());
    if (!chosen) {
        whyNot = chosen.reason();
        return false;
    }
    // Qt gets the entry that was found to open, not a list whose earlier
    // entries would end the process.
    if (chosen->empty())
        ::unsetenv("QT_QPA_PLATFORM");
    else
        ::setenv("QT_QPA_PLATFORM", chosen->c_str(), 1);
    return true;
}

Result<std::unique_ptr<Presentation>> makeQtPresentation(int &argc, char **argv, const char *applicationName) {
    const std::string program = programName();
    if (const char *factor = std::getenv("QT_SCALE_FACTOR"); factor != nullptr && *factor != '\0' &&
                                                              !usableScaleFactor(factor)) {
        std::fprintf(stderr, "%s: QT_SCALE_FACTOR \"%s\" is not a scale between 0.1 and 16; it is ignored.\n",
                     program.c_str(), messageText(factor).c_str());
        ::unsetenv("QT_SCALE_FACTOR");
    }
    return std::unique_ptr<Presentation>(
        std::make_unique<QtPresentation>(argc, argv, ApplicationNames{applicationName, program}));
}

}  // namespace platform::qt
