// The Qt presentation as the start-up code offers it.
#pragma once

#include <memory>
#include <string>

#include "presentation/presentation.h"

namespace platform::qt {

// True when a display can be reached; otherwise why not.
bool canRunQt(std::string &whyNot);

// The application is named after the module's description; its desktop
// entry is the program's file name (the module name in lower case).
std::unique_ptr<Presentation> makeQtPresentation(int &argc, char **argv, const char *applicationName);

}  // namespace platform::qt
