// The Qt presentation as the start-up code offers it.
#pragma once

#include <memory>
#include <string>

#include "presentation/presentation_option.h"

namespace platform::qt {

// True when a display can be reached that shows windows (or offscreen, for
// the tests); otherwise why not.  When it can, QT_QPA_PLATFORM is left naming only the platform that
// was found to open, and `hold` keeps the connection that found it open: it
// must be kept until the QApplication exists.
bool canRunQt(std::string &whyNot, PresentationHold &hold);

// The application is named after the module's description; its desktop
// entry is the program's file name (the module name in lower case).  A
// scale or dpi variable that would make the window unusable is dropped,
// with a warning, and a -platform in argv is taken out (canRunQt has put
// what it chose in QT_QPA_PLATFORM).
Result<std::unique_ptr<Presentation>> makeQtPresentation(int &argc, char **argv, const ModuleNames &module);

}  // namespace platform::qt
