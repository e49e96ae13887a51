// A file of the headless presentation, for the layer seam check
// (check_seam.cmake): it sees its own files of presentation/ and what lies
// under it.  With REACH it also includes that header, which the layer's
// include path must not find.
#include "gdi/system_font.h"
#include "presentation/headless.h"

#ifdef REACH
#include REACH
#endif

int rowHeight(platform::HeadlessPresentation &shown) { return shown.metrics(platform::FontSpec{}).height; }
