// An open file descriptor that closes when it goes.
#pragma once

#include <unistd.h>

#include <utility>

namespace platform::toolhelp {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(FileDescriptor &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Gives the descriptor away: it is no longer closed here.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace platform::toolhelp
