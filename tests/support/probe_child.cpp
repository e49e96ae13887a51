// The tests' probe child.  Loads every library named on its command line
// with dlopen(), reports "R" (or "F" when one fails) on standard output, and
// keeps them mapped until its standard input closes.  A path too long to
// open in one call is reached folder by folder, and the library then opened
// from there.
//
// With --cycle N LIBRARY it loads and unloads the library N times and exits.
// With --bind SOURCE TARGET before the rest, the rest runs in a mount
// namespace of its own (with a user namespace when it may not make one
// alone) where SOURCE is bound over TARGET; it reports "N" when it cannot.
// With --memfd NAME FILE it maps a memory file named NAME that holds FILE's
// bytes, executable.
// With --map FILE... it maps each file executable, in the order given,
// without loading it: one file may so be mapped under several paths, which
// dlopen would take for one library.
// With --vfork-exec LIBRARY PROGRAM [ARG...] it loads the library, then
// starts a child as vfork() does, which shares its memory: the child writes
// its pid and a newline on standard output, waits for a byte on standard
// input, then runs PROGRAM.  This process keeps the library until its
// standard input closes, then reaps the child.
#include <dlfcn.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <limits.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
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

bool writeText(const char *path, const std::string &text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return written;
}

// A mount namespace of its own whose mounts do not reach the parent's.
bool enterOwnMountNamespace() {
    if (unshare(CLONE_NEWNS) != 0) {
        const std::string uid = std::to_string(getuid()), gid = std::to_string(getgid());
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        if (!writeText("/proc/self/setgroups", "deny") || !writeText("/proc/self/uid_map", uid + " " + uid + " 1") ||
            !writeText("/proc/self/gid_map", gid + " " + gid + " 1"))
            return false;
    }
    return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Waits for standard input to close.
void holdUntilStopped() {
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
}

// A memory file named `name` with the bytes of `file`, mapped executable.
int mapMemoryFile(const char *name, const char *file) {
    const int source = open(file, O_RDONLY | O_CLOEXEC);
    const int memory = memfd_create(name, MFD_CLOEXEC);
    bool all = source >= 0 && memory >= 0;
    char buffer[65536];
    for (ssize_t got; all && (got = read(source, buffer, sizeof buffer)) > 0;)
        all = write(memory, buffer, static_cast<std::size_t>(got)) == got;
    struct stat info {};
    void *at = MAP_FAILED;
    if (all && fstat(memory, &info) == 0 && info.st_size > 0)
        at = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ | PROT_EXEC, MAP_PRIVATE, memory, 0);
    const char status = at != MAP_FAILED ? 'R' : 'F';
    if (write(STDOUT_FILENO, &status, 1) != 1 || status != 'R') return 1;
    holdUntilStopped();
    return 0;
}

// The child of clone(CLONE_VM | CLONE_VFORK), as posix_spawn makes it: on
// a stack of its own, in its parent's memory until it calls exec, with the
// parent waiting until then.  Raw system calls only: the sanitizers turn a
// vfork() into a fork(), and their interceptors are no code to run here.
__attribute__((no_sanitize_address, no_sanitize_thread)) int execWhenTold(void *argument) {
    char **const program = static_cast<char **>(argument);
    char text[16];
    std::size_t at = sizeof text;
    text[--at] = '\n';
    for (long pid = syscall(SYS_getpid); pid > 0; pid /= 10) text[--at] = static_cast<char>('0' + pid % 10);
    char byte;
    if (syscall(SYS_write, STDOUT_FILENO, text + at, sizeof text - at) == static_cast<long>(sizeof text - at) &&
        syscall(SYS_read, STDIN_FILENO, &byte, 1) == 1)
        syscall(SYS_execve, program[0], program, environ);
    syscall(SYS_exit, 127);
    return 127;
}

int vforkExec(const char *library, char **program) {
    void *loaded = openLibrary(library);
    if (loaded == nullptr) {
        const char status = 'F';
        return write(STDOUT_FILENO, &status, 1) == 1 ? 1 : 2;
    }
    std::vector<char> stack(256 * 1024);
    const pid_t child = clone(execWhenTold, stack.data() + stack.size(), CLONE_VM | CLONE_VFORK | SIGCHLD, program);
    if (child < 0) return 1;
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    waitpid(child, nullptr, 0);
    dlclose(loaded);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    for (bool entered = false; argc >= 4 && std::string(argv[1]) == "--bind";) {
        if (!entered && !enterOwnMountNamespace()) {
            const char status = 'N';
            return write(STDOUT_FILENO, &status, 1) == 1 ? 2 : 1;
        }
        entered = true;
        if (mount(argv[2], argv[3], nullptr, MS_BIND, nullptr) != 0) {
            const char status = 'F';
            return write(STDOUT_FILENO, &status, 1) == 1 ? 2 : 1;
        }
        argv[3] = argv[0];
        argv += 3;
        argc -= 3;
    }
    if (argc == 4 && std::string(argv[1]) == "--memfd") return mapMemoryFile(argv[2], argv[3]);
    if (argc >= 4 && std::string(argv[1]) == "--vfork-exec") return vforkExec(argv[2], argv + 3);
    if (argc == 4 && std::string(argv[1]) == "--cycle") {
        for (int i = std::stoi(argv[2]); i > 0; --i) {
            void *library = dlopen(argv[3], RTLD_NOW | RTLD_LOCAL);
            if (library == nullptr) return 1;
            dlclose(library);
        }
        return 0;
    }
    if (argc >= 2 && std::string(argv[1]) == "--map") {
        std::vector<std::pair<void *, std::size_t>> mappings;
        bool all = true;
        for (int i = 2; i < argc; ++i) {
            const int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
            struct stat info {};
            void *at = MAP_FAILED;
            if (fd >= 0 && fstat(fd, &info) == 0 && info.st_size > 0)
                at = mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ | PROT_EXEC, MAP_PRIVATE, fd, 0);
            if (fd >= 0) close(fd);
            all = all && at != MAP_FAILED;
            if (at != MAP_FAILED) mappings.emplace_back(at, static_cast<std::size_t>(info.st_size));
        }
        const char status = all ? 'R' : 'F';
        if (write(STDOUT_FILENO, &status, 1) != 1 || !all) return 1;
        char byte;
        while (read(STDIN_FILENO, &byte, 1) > 0) {
        }
        for (const auto &[at, size] : mappings) munmap(at, size);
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
