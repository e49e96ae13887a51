// A file of what the presentations share, for the layer seam check
// (check_seam.cmake): it sees those files of presentation/ and what lies
// under them.  With REACH it also includes that header, which the layer's
// include path must not find.
#include "controls/listbox.h"
#include "presentation/presentation_option.h"

#ifdef REACH
#include REACH
#endif

const char *nameOf(const platform::PresentationOption &option) { return option.name; }
