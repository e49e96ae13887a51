// How many times over the long tests run: 1 in the test command; a heavier
// run sets RELIABILITY_SCALE (see docs/reliability.md).
#pragma once

#include <cstdlib>
#include <string>

namespace reliability {

inline long scaled(long count) {
    const char *scale = std::getenv("RELIABILITY_SCALE");
    const long factor = scale != nullptr ? std::strtol(scale, nullptr, 10) : 1;
    return count * (factor > 0 ? factor : 1);
}

}  // namespace reliability
