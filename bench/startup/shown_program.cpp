// The program as the start-up benchmark starts it: the program itself (its
// start-up code, shell and resources), with the program's table of
// presentations (startup/presentation_options.cpp) in a copy whose every
// presentation, once made, tells bench::ShownSignal when its first picture
// is out.  Defined here, the table takes the place of the program's own at
// link time.  It is built beside the program, so that it finds the Qt
// module where the program does.
#include "presentation/presentation_option.h"
#include "presentation/terminal/terminal_option.h"
#include "startup/qt_module_option.h"
#include "support/shown_signal.h"

namespace {

using platform::ModuleNames;
using platform::Presentation;
using platform::Result;

Result<std::unique_ptr<Presentation>> toldWhenShown(Result<std::unique_ptr<Presentation>> made) {
    // Made at the first presentation, and left to the end of the process.
    static bench::ShownSignal signal;
    if (made && signal.wanted()) (*made)->tellWhenShown(&signal);
    return made;
}

Result<std::unique_ptr<Presentation>> makeQt(int &argc, char **argv, const ModuleNames &module) {
    return toldWhenShown(platform::makeQtModulePresentation(argc, argv, module));
}

Result<std::unique_ptr<Presentation>> makeTerminal(int &argc, char **argv, const ModuleNames &module) {
    return toldWhenShown(platform::terminal::makeTerminalPresentation(argc, argv, module));
}

constexpr platform::PresentationOption options[] = {
    {platform::qtModuleOption.name, platform::qtModuleOption.canRun, &makeQt},
    {platform::terminal::terminalOption.name, platform::terminal::terminalOption.canRun, &makeTerminal},
};

}  // namespace

std::span<const platform::PresentationOption> platform::presentationOptions() { return options; }
