// The presentation of a test build that fails on its first wait for input,
// with what the program's first argument names: "bad_alloc" (no memory),
// "error" (an error whose words hold an escape sequence), or "thread" (an
// error thrown on a thread of its own, which nothing catches).
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#include "presentation/headless.h"
#include "presentation/presentation_option.h"

namespace platform {

namespace {

class ThrowingPresentation : public HeadlessPresentation {
public:
    explicit ThrowingPresentation(std::string how) : how_(std::move(how)) {}

    bool waitForInput() override {
        if (how_ == "bad_alloc") throw std::bad_alloc();
        if (how_ == "error") throw std::runtime_error("the disk \x1b[31mis gone");
        if (how_ == "thread") std::thread([] { throw std::runtime_error("thrown on a thread of its own"); }).join();
        return false;
    }

private:
    std::string how_;
};

bool always(std::string &, PresentationHold &) { return true; }

Result<std::unique_ptr<Presentation>> makeThrowing(int &argc, char **argv, const ModuleNames &) {
    return std::unique_ptr<Presentation>(std::make_unique<ThrowingPresentation>(argc > 1 ? argv[1] : ""));
}

constexpr PresentationOption options[] = {{"throwing", always, makeThrowing}};

}  // namespace

std::span<const PresentationOption> presentationOptions() { return options; }

}  // namespace platform
