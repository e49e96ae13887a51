// A file of the controls, for the layer seam check (check_seam.cmake): it
// sees controls/ and what lies under it.  With REACH it also includes that
// header, which the layer's include path must not find.
#include "controls/control_kind.h"
#include "controls/listbox.h"
#include "user/window_system.h"

#ifdef REACH
#include REACH
#endif

bool isListBox(HWND handle) { return platform::controlKind(handle) == platform::ControlKind::ListBox; }
