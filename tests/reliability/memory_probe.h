// The bytes the process holds on the heap now: the sanitizer's count in a
// sanitized build, the C library's otherwise.  And a leak check that runs
// on the spot, where the leak sanitizer is there to run it.
#pragma once

#include <cstddef>

namespace reliability {

std::size_t heapBytesInUse();

// Whether the leak sanitizer found unreachable blocks; false without it.
bool leaksFound();

}  // namespace reliability
