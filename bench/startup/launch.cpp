// bench_launch FIFO PROGRAM [ARG...]: the start-up benchmark's way into a
// program it does not start itself (a tmux pane).  Opens FIFO for writing
// as the descriptor that TARVELIN_SHOWN_FD names, writes "start NS PID"
// (CLOCK_MONOTONIC, shared by every process) and becomes PROGRAM, which
// writes "shown" on the same descriptor once it is shown.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_launch FIFO PROGRAM [ARG...]\n");
        return 2;
    }
    const int fd = ::open(argv[1], O_WRONLY);
    if (fd < 0) return 1;
    ::setenv("TARVELIN_SHOWN_FD", std::to_string(fd).c_str(), 1);
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    char line[64];
    const int length = std::snprintf(line, sizeof line, "start %lld %d\n",
                                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, ::getpid());
    if (::write(fd, line, static_cast<std::size_t>(length)) != length) return 1;
    ::execv(argv[2], argv + 2);
    return 127;
}
