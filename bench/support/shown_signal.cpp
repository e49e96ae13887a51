/*
 * Holds the descriptor from construction until shown() or the destructor closes it, with fd_ at -1
 * whenever there is nothing left to tell.
 */
#include "support/shown_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace bench {

ShownSignal::ShownSignal() {
    const char *named = std::getenv("TARVELIN_SHOWN_FD");
    if (named == nullptr || *named == '\0') return;
    char *end = nullptr;
    const long fd = std::strtol(named, &end, 10);
    // F_GETFD fails for a number that is not an open descriptor; text such as "7x" stops strtol
    // early and is refused too.
    if (*end != '\0' || fd < 0 || fd > 1 << 20 || ::fcntl(static_cast<int>(fd), F_GETFD) < 0) return;
    fd_ = static_cast<int>(fd);
    // Programs this one starts do not inherit it.
    ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
}

ShownSignal::~ShownSignal() {
    if (fd_ >= 0) ::close(fd_);
}

void ShownSignal::shown() {
    if (fd_ < 0) return;
    static constexpr char line[] = "shown\n";
    ssize_t written;
    do written = ::write(fd_, line, sizeof line - 1);
    while (written < 0 && errno == EINTR);
    ::close(fd_);
    // Keeps the destructor from closing a number the process may have reused.
    fd_ = -1;
}

}  // namespace bench
