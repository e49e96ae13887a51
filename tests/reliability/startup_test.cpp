// The program built with resources it cannot start from refuses with one
// clear line on the standard error stream and a failing exit code; built
// with its own, it starts and says nothing; an exception that escapes it
// ends it with one line and exit code 1, not an abort.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

extern char **environ;

namespace {

struct Outcome {
    bool exited = false;  // rather than killed by a signal
    int code = -1;
    std::string errors;
    std::string output;
};

std::string drain(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

Outcome run(const std::string &variant, const char *argument = nullptr) {
    Outcome outcome;
    const std::string program = std::string(RELIABILITY_VARIANTS) + "/reliability_startup_" + variant;
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return outcome;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>(argument), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    if (spawned != 0) {
        close(out[0]);
        close(err[0]);
        return outcome;
    }
    // Each pipe holds far more than these programs write, so reading one
    // after the other cannot stall the child.
    outcome.output = drain(out[0]);
    outcome.errors = drain(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    outcome.exited = WIFEXITED(status);
    outcome.code = outcome.exited ? WEXITSTATUS(status) : -1;
    return outcome;
}

struct Row {
    const char *variant;
    const char *says;  // what the one line must tell
};

TEST(Startup, ResourcesItCannotStartFromAreRefusedInOneLine) {
    const std::vector<Row> rows = {
        // The window is made, then destroyed when a control cannot be.
        {"class", "tarvelin: cannot start: its main window could not be made from its resources.\n"},
        {"truncate", "tarvelin: cannot start: its resources are damaged ("},
        {"empty", "tarvelin: cannot start: "},
        {"rename", "tarvelin: cannot start: its main window could not be made from its resources.\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.variant);
        const Outcome outcome = run(row.variant);
        ASSERT_TRUE(outcome.exited) << "ended by a signal; errors: " << outcome.errors;
        EXPECT_NE(outcome.code, 0);
        EXPECT_EQ(outcome.errors.rfind(row.says, 0), 0u) << outcome.errors;
        EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1) << "one line: " << outcome.errors;
        EXPECT_EQ(outcome.output, "");
    }
}

TEST(Startup, AnExceptionThatEscapesEndsItWithOneLineAndExitCodeOne) {
    const std::vector<Row> rows = {
        {"bad_alloc", "tarvelin: out of memory: the program has ended.\n"},
        // The error's words as every message shows outside text: escaped.
        {"error", "tarvelin: ended by an error: the disk \\e[31mis gone.\n"},
        // Nothing catches it there: std::terminate has the last word.
        {"thread", "tarvelin: ended by an error: thrown on a thread of its own.\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.variant);
        const Outcome outcome = run("throws", row.variant);
        ASSERT_TRUE(outcome.exited) << "ended by a signal; errors: " << outcome.errors;
        EXPECT_EQ(outcome.code, 1);
        EXPECT_EQ(outcome.errors, row.says);
        EXPECT_EQ(outcome.output, "");
    }
}

TEST(Startup, ItsOwnResourcesStartItWithoutAWord) {
    // Input has ended from the start: the window is made, then the loop ends.
    const Outcome outcome = run("program");
    ASSERT_TRUE(outcome.exited) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.output, "");
}

}  // namespace
