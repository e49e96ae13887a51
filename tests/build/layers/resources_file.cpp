// A file of the resource reader, for the layer seam check
// (check_seam.cmake): it sees resources/ and what lies under it.  With
// REACH it also includes that header, which the layer's include path must
// not find.
#include "resources/resource_set.h"
#include "support/result.h"

#ifdef REACH
#include REACH
#endif

bool isNumbered(const char *name) { return platform::resources::resourceNameFrom(name).isNumber(); }
