// The process entry: prepares the task and calls WinMain with this
// instance, no previous instance (every process keeps its own classes and
// data, so each registers the class), the command line and the show
// command, and ends the process with WinMain's result.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <span>
#include <string>

#include "startup/module_image.h"
#include "startup/presentation_choice.h"
#include "user/window_system.h"

namespace {

std::string commandLine(int argc, char **argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return line;
}

std::string lowercase(std::string text) {
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::unique_ptr<platform::Presentation> choosePresentation(int &argc, char **argv, const std::string &program) {
    std::string reasons;
    for (const platform::PresentationOption &option : platform::presentationOptions()) {
        std::string whyNot;
        if (option.canRun(whyNot)) return option.make(argc, argv, moduleDescription);
        reasons += "\n  " + std::string(option.name) + ": " + whyNot;
    }
    std::fprintf(stderr, "%s: nowhere to show the window: no display can be reached and no terminal is attached.%s\n",
                 program.c_str(), reasons.c_str());
    return nullptr;
}

}  // namespace

int main(int argc, char **argv) {
    const std::string program = lowercase(moduleName);
    auto presentation = choosePresentation(argc, argv, program);
    if (!presentation) return 1;

    platform::WindowSystem system(std::move(presentation));
    const std::span<const std::uint8_t> resources(moduleResourcesBegin,
                                                  static_cast<std::size_t>(moduleResourcesEnd - moduleResourcesBegin));
    auto instance = system.loadInstance(moduleName, resources);
    if (!instance) {
        std::fprintf(stderr, "%s: cannot start: its resources are damaged (%s).\n", program.c_str(),
                     instance.reason().c_str());
        return 1;
    }
    std::string line = commandLine(argc, argv);
    return WinMain(*instance, 0, line.data(), SW_SHOWNORMAL);
}
