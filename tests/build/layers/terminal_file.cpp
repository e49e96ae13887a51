// A file of the terminal presentation, for the layer seam check
// (check_seam.cmake): it sees presentation/terminal/ and what lies under
// it.  With REACH it also includes that header, which the layer's include
// path must not find.
#include "controls/listbox.h"
#include "presentation/terminal/terminal_option.h"

#ifdef REACH
#include REACH
#endif

const char *optionName() { return platform::terminal::terminalOption.name; }
