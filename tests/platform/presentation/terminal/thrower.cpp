// Loaded into the program by a test (LD_PRELOAD): a thread of its own that
// throws what nothing catches once a byte comes on the FIFO that
// TARVELIN_TEST_THROW_FIFO names.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

__attribute__((constructor)) void startThrower() {
    const char *fifo = std::getenv("TARVELIN_TEST_THROW_FIFO");
    if (fifo == nullptr) return;
    std::thread([path = std::string(fifo)] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        char byte = 0;
        if (fd >= 0 && ::read(fd, &byte, 1) == 1) throw std::runtime_error("thrown on a thread of the test's own");
    }).detach();
}

}  // namespace
