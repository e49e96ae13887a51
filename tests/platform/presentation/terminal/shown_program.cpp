// The program with the terminal alone in its table of presentations, which
// takes the place of the program's own at link time, and an observer that
// tells when the terminal's first full screen is out: it adds a line
// "shown N", N the items of the before list at that moment, to the file
// that TARVELIN_TEST_SHOWN_FILE names.
#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "globals.h"
#include "presentation/presentation_option.h"
#include "presentation/terminal/terminal_option.h"
#include "resource.h"

namespace {

class ShownLine final : public platform::ShownObserver {
public:
    void shown() override {
        const char *file = std::getenv("TARVELIN_TEST_SHOWN_FILE");
        if (file == nullptr) return;
        const LRESULT items = SendDlgItemMessage(hMainWnd, IDC_BEFORE, LB_GETCOUNT, 0, 0);
        std::ofstream(file, std::ios::app) << "shown " << items << "\n";
    }
};

platform::Result<std::unique_ptr<platform::Presentation>> makeTerminal(int &argc, char **argv,
                                                                       const platform::ModuleNames &module) {
    static ShownLine observer;
    auto made = platform::terminal::makeTerminalPresentation(argc, argv, module);
    if (made) (*made)->tellWhenShown(&observer);
    return made;
}

constexpr platform::PresentationOption options[] = {
    {platform::terminal::terminalOption.name, platform::terminal::terminalOption.canRun, &makeTerminal},
};

}  // namespace

std::span<const platform::PresentationOption> platform::presentationOptions() { return options; }
