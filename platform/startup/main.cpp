// The process entry: prepares the task and calls WinMain with this
// instance, no previous instance (every process keeps its own classes and
// data, so each registers the class), the command line and the show
// command, and ends the process with WinMain's result.
//
// The program itself reports no errors, so a program that cannot start
// (damaged resources, or none that make its window) is told of here, in
// one line on the standard error stream.
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <span>
#include <string>

#include "resources/resource_set.h"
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

void cannotStart(const std::string &program, const std::string &why) {
    std::fprintf(stderr, "%s: cannot start: %s.\n", program.c_str(), why.c_str());
}

}  // namespace

int main(int argc, char **argv) {
    const std::string program = lowercase(moduleName);
    const std::span<const std::uint8_t> resources(moduleResourcesBegin,
                                                  static_cast<std::size_t>(moduleResourcesEnd - moduleResourcesBegin));
    // Damaged resources are told of before any window is shown.
    if (auto checked = platform::resources::ResourceSet::parse(resources); !checked) {
        cannotStart(program, "its resources are damaged (" + checked.reason() + ")");
        return 1;
    }
    auto shown = choosePresentation(argc, argv, program);
    if (!shown) return 1;

    platform::WindowSystem system(std::move(shown));
    auto instance = system.loadInstance(moduleName, resources);
    if (!instance) {
        cannotStart(program, "its resources are damaged (" + instance.reason() + ")");
        return 1;
    }
    std::string line = commandLine(argc, argv);
    const int result = WinMain(*instance, 0, line.data(), SW_SHOWNORMAL);
    // A program whose WinMain ends without ever making a window could not start.
    if (result != 0 && system.topLevelWindowsMade() == 0)
        cannotStart(program, "its main window could not be made from its resources");
    return result;
}
