// A child process running probe_loader: it loads the libraries it is given
// and keeps them mapped until it is stopped.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace reliability {

class LoaderChild {
public:
    // Starts the loader with `libraries` and waits until it says whether all
    // of them loaded.  With `uid` and `gid` set (the test running as root),
    // the child runs as that user.
    explicit LoaderChild(const std::vector<std::string> &libraries, int uid = -1, int gid = -1);
    ~LoaderChild();
    LoaderChild(const LoaderChild &) = delete;
    LoaderChild &operator=(const LoaderChild &) = delete;

    bool loaded() const { return loaded_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    bool loaded_ = false;
};

}  // namespace reliability
