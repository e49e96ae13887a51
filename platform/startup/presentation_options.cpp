#include "startup/presentation_choice.h"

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
