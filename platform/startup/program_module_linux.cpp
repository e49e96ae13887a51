#include "startup/program_module.h"

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace platform {

namespace {

// The folder of this process's binary, with its final '/', as the kernel
// has it: the path it was started by may have been relative, or a link.
Result<std::string> programFolder() {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
        return Failure{std::string("the program's own path cannot be read (") +
                       (length < 0 ? std::strerror(errno) : "too long") + ")"};
    const std::string_view program(path, static_cast<std::size_t>(length));
    return std::string(program.substr(0, program.rfind('/') + 1));
}

}  // namespace

Result<const void *> programModuleSymbol(std::string_view relative, const char *symbol) {
    Result<std::string> path = programFolder();
    if (!path) return Failure{path.reason()};
    *path += relative;
    // Every reference bound now: a module that does not fit this program
    // fails here, not at some later call.
    void *module = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        const char *why = ::dlerror();
        return Failure{why != nullptr ? why : *path + " cannot be loaded"};
    }
    const void *address = ::dlsym(module, symbol);
    if (address == nullptr) return Failure{*path + " has no " + symbol};
    return address;
}

}  // namespace platform
