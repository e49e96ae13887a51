// splitmix64's finaliser: every bit of the input moves about half of the
// output's, so neighbouring keys spread over the whole range of a table.
#pragma once

#include <cstdint>

namespace platform {

constexpr std::uint64_t mix64(std::uint64_t x) {
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

}  // namespace platform
