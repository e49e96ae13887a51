/*
 * Forks, runs the program in the child and judges it by its exit status, since failures gtest
 * records in the child do not reach the parent's results.
 */
#include "program_script.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace testing_support {

namespace {
constexpr int childFailed = 200;  // a step's expectation failed in the child
}

void expectProgramEndsWithZero(const std::function<int()> &program) {
    // Otherwise the child would inherit buffered output and print it a second time.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int result = program();
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? childFailed : result & 0xFF);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_NE(WEXITSTATUS(status), childFailed) << "a step failed (see above)";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "WinMain's result";
}

}  // namespace testing_support
