// A file of GDI, for the layer seam check (check_seam.cmake): it sees gdi/
// and what lies under it.  With REACH it also includes that header, which
// the layer's include path must not find.
#include "gdi/gdi.h"
#include "gdi/system_font.h"

#ifdef REACH
#include REACH
#endif

int lineHeight() { return platform::systemFontMetrics.height; }
