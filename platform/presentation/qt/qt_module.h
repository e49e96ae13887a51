// The Qt presentation as a module of its own (qt_module.cpp, built as
// qt-presentation.so).  The start-up code loads it at run time, and only
// when a display may be reachable, so that a start in a terminal loads no
// Qt at all.  The module has no platform of its own: it calls the one of
// the program that loaded it.
#pragma once

#include "presentation/presentation_option.h"

// The one symbol the module exports: its entry in the table of
// presentations, with the probe and the make function of qt_option.h.
extern "C" const platform::PresentationOption tarvelin_qt_presentation;

namespace platform::qt {

// The name to look the entry up by in the loaded module.
inline constexpr char moduleEntry[] = "tarvelin_qt_presentation";

}  // namespace platform::qt
