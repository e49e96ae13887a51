/*
 * Decides whether the terminal can be used and, separately, opens it. The check fills `whyNot` on
 * each refusal and only looks the terminal type up; the opening does the full ncurses setup, so it
 * can still fail after the check passed.
 */
#include "presentation/terminal/terminal_option.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include "presentation/terminal/terminal_presentation.h"
#include "support/text.h"

namespace platform::terminal {

bool canRunInTerminal(std::string &whyNot, PresentationHold &) {
    if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
        whyNot = "the standard input and output are not a terminal";
        return false;
    }
    const char *type = std::getenv("TERM");
    if (type == nullptr || *type == '\0' || std::strcmp(type, "dumb") == 0) {
        whyNot = "TERM names no terminal that can place text";
        return false;
    }
    int error = 0;
    // Given somewhere to put the error, setupterm returns on an unknown type; with a null pointer
    // it would print a message and exit the process.
    if (::setupterm(type, STDOUT_FILENO, &error) != OK) {
        whyNot = std::string("the terminal type \"") + type + "\" is not known here";
        return false;
    }
    ::del_curterm(cur_term);
    return true;
}

Result<std::unique_ptr<Presentation>> makeTerminalPresentation(int &, char **, const ModuleNames &module) {
    auto screen = TerminalScreen::open(lowercase(module.name));
    if (!screen) return Failure{"cannot use the terminal: " + screen.reason()};
    return std::unique_ptr<Presentation>(std::make_unique<TerminalPresentation>(std::move(*screen)));
}

}  // namespace platform::terminal
