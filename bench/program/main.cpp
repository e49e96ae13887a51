// The program, WinMain to its end, on a presentation that waits in read()
// on standard input (see stdin_presentation.h).  The memory and at-rest
// benchmarks start it and measure it from outside.
//
//   bench_program [--modules=N:PREFIX]   a module table in place of /proc
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "controls/builtin_classes.h"
#include "program/stdin_presentation.h"
#include "startup/module_image.h"
#include "support/module_tables.h"
#include "user/window_system.h"

int main(int argc, char **argv) {
    // The table goes into the window system's module list, so the system comes first.
    auto presentation = std::make_unique<bench::StdinPresentation>();
    bench::StdinPresentation &input = *presentation;
    platform::WindowSystem system(std::move(presentation), platform::builtInClasses());
    std::optional<platform::toolhelp::ScopedModuleTable> table;
    for (int i = 1; i < argc; ++i) {
        const char *option = "--modules=";
        if (std::strncmp(argv[i], option, std::strlen(option)) != 0) continue;
        const std::string value = argv[i] + std::strlen(option);
        const auto colon = value.find(':');
        const int count = std::atoi(value.substr(0, colon).c_str());
        table.emplace(bench::moduleTable(count, colon == std::string::npos ? "mb" : value.substr(colon + 1)));
    }
    input.useTable(table ? &*table : nullptr);
    const std::span<const std::uint8_t> bytes(moduleResourcesBegin,
                                              static_cast<std::size_t>(moduleResourcesEnd - moduleResourcesBegin));
    auto instance = system.loadInstance(moduleName, bytes);
    if (!instance) {
        std::fprintf(stderr, "bench_program: %s\n", instance.reason().c_str());
        return 1;
    }
    return WinMain(*instance, 0, const_cast<char *>(""), SW_SHOWNORMAL);
}
