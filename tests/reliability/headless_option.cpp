// The presentations of the program's test builds: the headless one alone,
// on which input has ended from the start, so the program quits at once
// once its window is up.
#include "presentation/headless.h"
#include "presentation/presentation_option.h"

namespace platform {

namespace {

bool always(std::string &, PresentationHold &) { return true; }

Result<std::unique_ptr<Presentation>> makeHeadless(int &, char **, const ModuleNames &) {
    return std::unique_ptr<Presentation>(std::make_unique<HeadlessPresentation>());
}

constexpr PresentationOption options[] = {{"headless", always, makeHeadless}};

}  // namespace

std::span<const PresentationOption> presentationOptions() { return options; }

}  // namespace platform
