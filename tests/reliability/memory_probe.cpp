#include "memory_probe.h"

#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define RELIABILITY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RELIABILITY_ASAN 1
#endif
#endif

#ifdef RELIABILITY_ASAN
// The sanitizer runtime's own entry points (not every compiler ships their header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" int __lsan_do_recoverable_leak_check();
#endif

namespace reliability {

std::size_t heapBytesInUse() {
#ifdef RELIABILITY_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

bool leaksFound() {
#ifdef RELIABILITY_ASAN
    return __lsan_do_recoverable_leak_check() != 0;
#else
    return false;
#endif
}

}  // namespace reliability
