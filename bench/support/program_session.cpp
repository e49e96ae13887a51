/*
 * Hosts WinMain inside the calling process: runProgram sets up a window system and loads the
 * module's resources into it, and the callback it was given can then drive the main window through
 * sendCommand.
 */
#include "support/program_session.h"

#include <windows.h>

#include <cstdio>
#include <memory>
#include <span>

#include "controls/builtin_classes.h"
#include "globals.h"
#include "presentation/headless.h"
#include "startup/module_image.h"
#include "user/window_system.h"

namespace bench {

int runProgram(const std::function<void()> &whileShown) {
    auto presentation = std::make_unique<platform::HeadlessPresentation>();
    // Must come before the move below, which leaves this pointer null.
    presentation->whenIdle(whileShown);
    platform::WindowSystem system(std::move(presentation), platform::builtInClasses());
    const std::span<const std::uint8_t> bytes(moduleResourcesBegin,
                                              static_cast<std::size_t>(moduleResourcesEnd - moduleResourcesBegin));
    auto instance = system.loadInstance(moduleName, bytes);
    if (!instance) {
        std::fprintf(stderr, "the program's resources do not load: %s\n", instance.reason().c_str());
        return -1;
    }
    return WinMain(*instance, 0, const_cast<char *>(""), SW_SHOWNORMAL);
}

void sendCommand(int id) {
    platform::WindowSystem::current().beginMessage();
    // SendMessage returns only once the window procedure has handled the command, so a caller can
    // time the whole of it.
    SendMessage(hMainWnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
}

}  // namespace bench
