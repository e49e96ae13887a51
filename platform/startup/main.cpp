// The process entry: prepares the task and calls WinMain with this
// instance, no previous instance (every process keeps its own classes and
// data, so each registers the class), the command line and the show
// command, and ends the process with WinMain's result.
//
// The program itself reports no errors, so a program that cannot start
// (damaged resources, none that make its window, nowhere to show it) is
// told of here, in one line on the standard error stream, once the
// presentation is gone: a terminal has its own screen back by then, where
// the line stays.  So is an exception that escapes the program (no memory
// left, say): caught here on the main thread, after the presentation has
// gone with the unwinding; on any other thread, or where nothing could
// catch it, std::terminate gets it, and a presentation that holds the
// terminal gives it back before the terminate handler here writes the line.
// Either way the process ends with 1, not with an abort.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <new>
#include <span>
#include <string>

#include "controls/builtin_classes.h"
#include "presentation/presentation_option.h"
#include "resources/resource_set.h"
#include "startup/module_image.h"
#include "support/message_text.h"
#include "support/text.h"
#include "toolhelp/module_list.h"
#include "toolhelp/proc_module_source.h"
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

platform::Result<std::unique_ptr<platform::Presentation>> choosePresentation(int &argc, char **argv) {
    std::string reasons;
    for (const platform::PresentationOption &option : platform::presentationOptions()) {
        std::string whyNot;
        platform::PresentationHold hold;  // let go once the presentation is made
        if (option.canRun(whyNot, hold))
            return option.make(argc, argv, platform::ModuleNames{moduleName, moduleDescription});
        reasons += (reasons.empty() ? "" : "; ") + std::string(option.name) + ": " + whyNot;
    }
    return platform::Failure{"nowhere to show its window (" + reasons + ")"};
}

// WinMain on the first presentation that can show it; `refusal` says why
// the program could not start, if it could not.
int run(int argc, char **argv, std::string &refusal) {
    const std::span<const std::uint8_t> resources(moduleResourcesBegin,
                                                  static_cast<std::size_t>(moduleResourcesEnd - moduleResourcesBegin));
    // Damaged resources are told of before any window is shown.
    if (auto checked = platform::resources::ResourceSet::parse(resources); !checked) {
        refusal = "its resources are damaged (" + checked.reason() + ")";
        return 1;
    }
    // The first record's scan reads /proc while the presentation starts;
    // the program's first ModuleFirst takes it.
    auto hostModules = std::make_unique<platform::toolhelp::ProcModuleSource>();
    hostModules->scanAhead();
    auto shown = choosePresentation(argc, argv);
    if (!shown) {
        refusal = shown.reason();
        return 1;
    }

    platform::WindowSystem system(std::move(*shown), platform::builtInClasses());
    platform::toolhelp::ModuleList::current().adoptHost(std::move(hostModules));
    auto instance = system.loadInstance(moduleName, resources);
    if (!instance) {
        refusal = "its resources are damaged (" + instance.reason() + ")";
        return 1;
    }
    std::string line = commandLine(argc, argv);
    const int result = WinMain(*instance, 0, line.data(), SW_SHOWNORMAL);
    // A program whose WinMain ends without ever showing a window could not start.
    if (result != 0 && system.topLevelWindowsShown() == 0)
        refusal = "its main window could not be made from its resources";
    return result;
}

// The program's name as its lines start, lower case, made without memory.
struct LineStart {
    char name[32] = {};

    LineStart() noexcept {
        for (std::size_t i = 0; i + 1 < sizeof name && moduleName[i] != '\0'; ++i)
            name[i] = static_cast<char>(platform::foldCase(static_cast<unsigned char>(moduleName[i])));
    }
};

// One line saying why the program ended; with no memory left even for
// the details, the line without them.
void tellEnded(const std::exception_ptr &escaped) noexcept {
    const LineStart start;
    try {
        std::rethrow_exception(escaped);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "%s: out of memory: the program has ended.\n", start.name);
    } catch (const std::exception &error) {
        try {
            std::fprintf(stderr, "%s: ended by an error: %s.\n", start.name,
                         platform::messageText(error.what()).c_str());
        } catch (...) {
            std::fprintf(stderr, "%s: ended by an error.\n", start.name);
        }
    } catch (...) {
        std::fprintf(stderr, "%s: ended by an error.\n", start.name);
    }
}

// An exception that nothing caught, or std::terminate called for another
// reason (then there is no exception to name).
[[noreturn]] void onTerminate() noexcept {
    if (const std::exception_ptr escaped = std::current_exception())
        tellEnded(escaped);
    else
        std::fprintf(stderr, "%s: ended by an error.\n", LineStart().name);
    std::_Exit(EXIT_FAILURE);
}

}  // namespace

int main(int argc, char **argv) {
    std::set_terminate(onTerminate);
    std::string refusal;
    int result = EXIT_FAILURE;
    try {
        result = run(argc, argv, refusal);
    } catch (...) {
        tellEnded(std::current_exception());
        return EXIT_FAILURE;
    }
    if (!refusal.empty())
        std::fprintf(stderr, "%s: cannot start: %s.\n", platform::lowercase(moduleName).c_str(),
                     platform::messageText(refusal).c_str());
    return result;
}
