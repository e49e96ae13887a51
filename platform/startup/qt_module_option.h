// The Qt presentation in the program's table of presentations.  Qt lives in
// a module (presentation/qt/qt_module.h) that is loaded only when a display
// may be reachable; a start without one loads none of Qt's libraries.
#pragma once

#include "presentation/presentation_option.h"

namespace platform {

// Whether DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM says where Qt could
// show windows: without any of them Qt's probe would say no at once, so
// the module is not loaded to ask it.  Then whether the process has the
// descriptors Qt needs (startup/qt_descriptors.h), and the module's own probe.
bool canRunQtModule(std::string &whyNot, PresentationHold &hold);
// The module's make function; canRunQtModule has loaded it.
Result<std::unique_ptr<Presentation>> makeQtModulePresentation(int &argc, char **argv, const ModuleNames &module);

inline constexpr PresentationOption qtModuleOption{"Qt", &canRunQtModule, &makeQtModulePresentation};

}  // namespace platform
