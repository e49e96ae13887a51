// Which presentation shows the program: the first of the linked ones that
// can run here.  Qt when a display can be reached, the terminal when the
// standard streams are one.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "presentation/presentation.h"
#include "support/result.h"

namespace platform {

struct PresentationOption {
    const char *name;
    // Whether it can run here; if not, why not, as a clause of a sentence.
    bool (*canRun)(std::string &whyNot);
    // The presentation, or why it could not be made after all.
    Result<std::unique_ptr<Presentation>> (*make)(int &argc, char **argv, const char *applicationName);
};

// The presentations the program is linked with, in order of preference.
std::span<const PresentationOption> presentationOptions();

}  // namespace platform
