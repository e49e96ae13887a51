// A file of the Qt presentation, for the layer seam check
// (check_seam.cmake): it sees presentation/qt/ and what lies under it.
// With REACH it also includes that header, which the layer's include path
// must not find.
#include "controls/listbox.h"
#include "presentation/qt/qt_module.h"
#include "presentation/qt/qt_option.h"

#ifdef REACH
#include REACH
#endif

const char *entryName() { return platform::qt::moduleEntry; }
