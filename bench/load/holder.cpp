// A helper process of the load: maps every library named on its command
// line, says "R" (or "F" when one fails to load) on standard output, and
// holds them until its standard input reaches its end.  It dies with the
// benchmark that started it, so no helper outlives a crash.
#include <dlfcn.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

int main(int argc, char **argv) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have gone before the call above took effect.
    if (::getppid() == 1) return 1;
    char status = 'R';
    for (int i = 1; i < argc; ++i)
        if (::dlopen(argv[i], RTLD_NOW | RTLD_LOCAL) == nullptr) status = 'F';
    if (::write(STDOUT_FILENO, &status, 1) != 1) return 1;
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
    return 0;
}
