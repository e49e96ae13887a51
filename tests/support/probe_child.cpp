// The tests' probe child.  Loads every library named on its command line
// with dlopen(), reports "R" (or "F" when one fails) on standard output, and
// keeps them mapped until its standard input closes.  A path too long to
// open in one call is reached folder by folder, and the library then opened
// from there.
//
// With --cycle N LIBRARY it loads and unloads the library N times and exits.
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

void *openLibrary(const std::string &path) {
    if (path.size() < PATH_MAX) return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const std::size_t slash = path.rfind('/');
    const std::string folder = path.substr(0, slash);
    if (chdir("/") != 0) return nullptr;
    std::size_t from = 1;
    while (from < folder.size()) {
        std::size_t to = folder.find('/', from);
        if (to == std::string::npos) to = folder.size();
        if (chdir(folder.substr(from, to - from).c_str()) != 0) return nullptr;
        from = to + 1;
    }
    return dlopen(("./" + path.substr(slash + 1)).c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc == 4 && std::string(argv[1]) == "--cycle") {
        for (int i = std::stoi(argv[2]); i > 0; --i) {
            void *library = dlopen(argv[3], RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr) return 1;
            dlclose(library);
        }
        return 0;
    }
    std::vector<void *> libraries;
    bool all = true;
    for (int i = 1; i < argc; ++i) {
        void *library = openLibrary(argv[i]);
        all = all && library != nullptr;
        if (library) libraries.push_back(library);
    }
    const char status = all ? 'R' : 'F';
    if (write(STDOUT_FILENO, &status, 1) != 1 || !all) return 1;
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    for (void *library : libraries) dlclose(library);
    return 0;
}
