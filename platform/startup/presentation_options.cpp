// The presentations the program is linked with: Qt when a display can be
// reached, the terminal when the standard streams are one.
#include "presentation/presentation_option.h"

#include "presentation/qt/qt_option.h"
#include "presentation/terminal/terminal_option.h"

namespace platform {

namespace {

constexpr PresentationOption options[] = {
    {"Qt", qt::canRunQt, qt::makeQtPresentation},
    terminal::terminalOption,
};

}  // namespace

std::span<const PresentationOption> presentationOptions() { return options; }

}  // namespace platform
