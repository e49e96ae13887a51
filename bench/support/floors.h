// The floors a snapshot is measured against: the least work that gets the
// kernel to hand over what a module list is made of, with nothing done to it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct FloorCount {
    std::size_t processes = 0;
    std::size_t items = 0;  // bytes of text, or mappings the kernel returned
};

class Floors {
public:
    // Reads every readable /proc/PID/maps into memory, unparsed.
    FloorCount text();
    // Asks every readable /proc/PID/maps, with the PROCMAP_QUERY ioctl, for
    // its executable file-backed mappings and their names.
    FloorCount query();
    // Whether this kernel answers PROCMAP_QUERY.
    static bool queryAvailable();

private:
    std::vector<char> buffer_ = std::vector<char>(64 * 1024);
    std::vector<char> name_ = std::vector<char>(4096);
};

}  // namespace bench
