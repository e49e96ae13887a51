// The program's presentations: Qt when a display can be reached, the
// terminal when the standard streams are one.
#include "presentation/presentation_option.h"

#include "presentation/terminal/terminal_option.h"
#include "startup/qt_module_option.h"

namespace platform {

namespace {

constexpr PresentationOption options[] = {
    qtModuleOption,
    terminal::terminalOption,
};

}  // namespace

std::span<const PresentationOption> presentationOptions() { return options; }

}  // namespace platform
