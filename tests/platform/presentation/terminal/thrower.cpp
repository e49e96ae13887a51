// Loaded into the program by a test (LD_PRELOAD): a thread of its own that,
// once a byte comes on the FIFO that TARVELIN_TEST_THROW_FIFO names, throws
// what nothing catches, or with TARVELIN_TEST_THROW_HOW=exit calls exit(1)
// as a library that gives up does.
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
    const char *how = std::getenv("TARVELIN_TEST_THROW_HOW");
    const bool exits = how != nullptr && std::string(how) == "exit";
    std::thread([path = std::string(fifo), exits] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        char byte = 0;
        if (fd < 0 || ::read(fd, &byte, 1) != 1) return;
        if (exits) std::exit(1);
        throw std::runtime_error("thrown on a thread of the test's own");
    }).detach();
}

}  // namespace
