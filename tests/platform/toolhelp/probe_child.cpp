// Loads the library named on its command line with dlopen(), reports "R"
// (or "F" when loading fails) on standard output, and keeps the library
// mapped until its standard input closes.
#include <dlfcn.h>
#include <unistd.h>

int main(int argc, char **argv) {
    void *library = argc > 1 ? dlopen(argv[1], RTLD_NOW | RTLD_LOCAL) : nullptr;
    const char status = library ? 'R' : 'F';
    if (write(STDOUT_FILENO, &status, 1) != 1 || !library) return 1;
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    dlclose(library);
    return 0;
}
