// A load that looks like a busy machine: helper processes, each holding a
// set of libraries made for the purpose, some mapped by every helper, some
// by a group of them, some by one alone.  Everything it makes (the helpers,
// the library files, their folder) goes when it does.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/result.h"

namespace bench {

struct LoadShape {
    int processes = 500;
    int sharedByAll = 4;  // libraries every helper maps
    int groupSize = 10;   // helpers that share a group's libraries
    int perGroup = 4;
    int wideSize = 100;  // helpers that share a wide group's libraries
    int perWide = 2;
    int ownEach = 2;  // libraries of one helper alone
};

class BusyMachine {
public:
    // Makes the libraries and starts the helpers, each ready when this returns.
    static platform::Result<std::unique_ptr<BusyMachine>> start(const LoadShape &shape);
    ~BusyMachine();
    BusyMachine(const BusyMachine &) = delete;
    BusyMachine &operator=(const BusyMachine &) = delete;

    // More helpers, each with libraries of its own alone: modules that were
    // not there before.  Returns how many libraries they brought.
    platform::Result<std::size_t> addNewcomers(int processes, int librariesEach);

    std::size_t helpers() const { return pids_.size(); }
    std::size_t libraries() const { return libraries_; }

private:
    struct Pipe {
        int read = -1, write = -1;
    };

    explicit BusyMachine(std::filesystem::path folder) : folder_(std::move(folder)) {}
    // The path of a copy of the module named `name`, made on first use; empty
    // when it cannot be made.
    std::string library(const std::string &name);
    // Starts one helper with `paths` and waits until it holds them.
    platform::Result<bool> spawn(const std::vector<std::string> &paths);

    std::filesystem::path folder_;
    Pipe input_;  // every helper's standard input
    Pipe ready_;  // every helper's standard output: one byte each once it holds its libraries
    std::vector<pid_t> pids_;
    std::size_t libraries_ = 0;
    int newcomers_ = 0;
};

}  // namespace bench
