// Loads every library named on its command line with dlopen(), reports "R"
// (or "F" when one fails to load, or none is named) on standard output, and
// keeps them mapped until its standard input closes.
#include <dlfcn.h>
#include <unistd.h>

#include <vector>

int main(int argc, char **argv) {
    std::vector<void *> libraries;
    bool loaded = argc > 1;
    for (int i = 1; i < argc && loaded; ++i) {
        void *library = dlopen(argv[i], RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) loaded = false;
        else libraries.push_back(library);
    }
    const char status = loaded ? 'R' : 'F';
    if (write(STDOUT_FILENO, &status, 1) != 1 || !loaded) return 1;
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    for (void *library : libraries) dlclose(library);
    return 0;
}
