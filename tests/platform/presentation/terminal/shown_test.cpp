// The terminal presentation tells its observer once, when its first full
// screen after the program first waited for input is out: the before list
// is filled by then, and later screens tell nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "terminal_program.h"

namespace {

using namespace terminal_test;

// The lines of `file`, as the program has written them so far.
std::vector<std::string> linesOf(const std::filesystem::path &file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST_F(TerminalProgram, ItsObserverIsToldOnceWhenTheFirstFullScreenIsOut) {
    const std::filesystem::path file = dir_ / "shown";
    Start how;
    how.program = TERMINAL_SHOWN_PROGRAM;
    how.environment = {"TARVELIN_TEST_SHOWN_FILE=" + file.string()};
    ASSERT_NO_FATAL_FAILURE(start(how));
    // The line is written as the screen goes out: it may come just after it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (linesOf(file).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::vector<std::string> first = linesOf(file);
    ASSERT_EQ(first.size(), 1u) << "the screen:\n" << session_->screen();
    EXPECT_NE(first[0], "shown 0") << "told before the before list was filled";
    EXPECT_EQ(first[0].rfind("shown ", 0), 0u) << first[0];

    // Tab moves the focus, and the screen is drawn again.
    ASSERT_TRUE(answered({"Tab"})) << session_->screen();
    const std::vector<std::string> later = linesOf(file);
    EXPECT_EQ(later, first) << "the screen:\n" << session_->screen();
    session_->keys({"C-q"});
    expectEnded(0);
}

}  // namespace
