// A file of TOOLHELP, for the layer seam check (check_seam.cmake): it sees
// toolhelp/ and what lies under it.  With REACH it also includes that
// header, which the layer's include path must not find.
#include "toolhelp/module_list.h"
#include "user/window_system.h"

#ifdef REACH
#include REACH
#endif

bool walked() { return platform::toolhelp::ModuleList::current().walk() != nullptr; }
