// The terminal's entry in the table of presentations: it can run when the
// standard input and output are a terminal that ncurses knows.
#pragma once

#include "presentation/presentation_option.h"

namespace platform::terminal {

bool canRunInTerminal(std::string &whyNot, PresentationHold &hold);
Result<std::unique_ptr<Presentation>> makeTerminalPresentation(int &argc, char **argv, const ModuleNames &module);

inline constexpr PresentationOption terminalOption{"terminal", &canRunInTerminal, &makeTerminalPresentation};

}  // namespace platform::terminal
