/*
 * Runs a program's WinMain in a forked child and turns the child's wait status into a result or
 * test failures. The child builds the window system, queues the steps as idle actions and enters
 * WinMain, whose waits for input let them run. Steps act on the child's copy of memory, so
 * variables they set stay unchanged in the parent; only the exit status and printed output come
 * back.
 */
#include "program_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "globals.h"
#include "list_contents.h"
#include "program_instance.h"
#include "sized_font.h"
#include "user/input.h"

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __lsan_do_recoverable_leak_check();
#endif

namespace testing_support {

namespace {

constexpr int childFailed = 200;

// The child ends with _exit, which skips the leak check at exit: run it here.
void checkLeaks() {
#if defined(__SANITIZE_ADDRESS__)
    if (__lsan_do_recoverable_leak_check() != 0) ADD_FAILURE() << "the program's run leaked memory";
#endif
}

}  // namespace

int ProgramRun::run() {
    // Empties stdio's buffers before the fork; otherwise the child would inherit unwritten text
    // and print it a second time with its own flush.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed";
        return -1;
    }
    if (child == 0) {
        int result;
        {
            HeadlessSystem system(font_ ? std::make_unique<SizedFontPresentation>(*font_)
                                        : std::make_unique<platform::HeadlessPresentation>(),
                                  modules_);
            system_ = &system;
            platform::HeadlessPresentation &headless = system.presentation();
            // Holds references into steps_, so a step must not add steps with then().
            for (Step &step : steps_) headless.whenIdle([this, &step] { step(*this); });
            const HINSTANCE instance = loadProgramInstance();
            result = WinMain(instance, 0, const_cast<char *>(""), SW_SHOWNORMAL);
            if (headless.pendingActions() != 0) ADD_FAILURE() << "the program ended before every step ran";
        }
        // Comes after the block has destroyed the window system, so what that owned is already
        // freed.
        checkLeaks();
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? childFailed : result & 0xFF);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) {
        ADD_FAILURE() << "the program's process ended abnormally (status " << status << ")";
        return -1;
    }
    if (WEXITSTATUS(status) == childFailed) {
        ADD_FAILURE() << "a step failed (see its output above)";
        return -1;
    }
    // One byte survives the exit: 259 comes back as 3.
    return WEXITSTATUS(status);
}

void ProgramRun::setModules(std::vector<ModuleRecord> modules) { system_->setModules(std::move(modules)); }

std::vector<std::string> ProgramRun::texts(int listId) const { return listTexts(hMainWnd, listId); }

std::vector<std::string> ProgramRun::itemsWithData(int listId) const { return listItemsWithData(hMainWnd, listId); }

LRESULT ProgramRun::checked(int boxId) const { return SendDlgItemMessage(hMainWnd, boxId, BM_GETCHECK, 0, 0); }

void ProgramRun::click(int controlId) { platform::input::postClick(GetDlgItem(hMainWnd, controlId)); }

}  // namespace testing_support
