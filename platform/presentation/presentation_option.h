// How a presentation is offered to the start-up code: whether it can run
// here, and how to make one for the program being started.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "support/result.h"
#include "user/presentation.h"

namespace platform {

// The program a presentation shows, from its module settings.
struct ModuleNames {
    const char *name;         // NAME, e.g. "TARVELIN"
    const char *description;  // DESCRIPTION, the name shown to users
};

// What a presentation's check opened and needs kept open until the
// presentation is made, such as its connection to the display: an X server
// whose last client leaves resets, and the presentation's own connection
// made a moment later then fails.  Empty when there is nothing to keep.
using PresentationHold = std::shared_ptr<void>;

struct PresentationOption {
    const char *name;
    // Whether it can run here; if not, why not, as a clause of a sentence.
    // What it must keep until make has run it leaves in `hold`.
    bool (*canRun)(std::string &whyNot, PresentationHold &hold);
    // The presentation, or why it could not be made after all.  The check's
    // hold is let go once this has returned.
    Result<std::unique_ptr<Presentation>> (*make)(int &argc, char **argv, const ModuleNames &module);
};

// The presentations the program is linked with, in order of preference: the
// first that can run shows it.  The start-up code holds the program's table;
// a test build may link one of its own.
std::span<const PresentationOption> presentationOptions();

}  // namespace platform
