// A file of the support layer, for the layer seam check (check_seam.cmake):
// it sees the API and support/.  With REACH it also includes that header,
// which the layer's include path must not find.
#include "support/result.h"
#include "support/text.h"

#ifdef REACH
#include REACH
#endif

bool sameName(std::string_view a, std::string_view b) { return platform::equalNoCase(a, b); }
