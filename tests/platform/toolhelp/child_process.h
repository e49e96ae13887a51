// A probe child that holds a library mapped until it is stopped.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char **environ;

class ProbeChild {
public:
    // Starts `program library` and waits until it says whether the library
    // loaded.
    ProbeChild(const std::string &program, const std::string &library)
        : ProbeChild(program, std::vector<std::string>{library}) {}

    // Starts `program library...` and waits until it says whether every
    // library loaded.
    ProbeChild(const std::string &program, const std::vector<std::string> &libraries) {
        int toChild[2], fromChild[2];
        // Close-on-exec, so that a later child does not hold this one's stdin open.
        if (pipe2(toChild, O_CLOEXEC) != 0) return;
        if (pipe2(fromChild, O_CLOEXEC) != 0) {
            close(toChild[0]);
            close(toChild[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
        std::vector<char *> argv = {const_cast<char *>(program.c_str())};
        for (const std::string &library : libraries) argv.push_back(const_cast<char *>(library.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        stdin_ = toChild[1];
        char status = 0;
        loaded_ = pid_ > 0 && read(fromChild[0], &status, 1) == 1 && status == 'R';
        close(fromChild[0]);
    }

    ~ProbeChild() {
        if (pid_ > 0 && !stopped_) {
            kill(pid_, SIGKILL);
            stop();
        }
        if (stdin_ >= 0) close(stdin_);
    }
    ProbeChild(const ProbeChild &) = delete;
    ProbeChild &operator=(const ProbeChild &) = delete;

    bool loaded() const { return loaded_; }
    pid_t pid() const { return pid_; }

    // Lets the child end and reaps it, so its /proc entry is gone.
    void stop() {
        if (stdin_ >= 0) close(stdin_);
        stdin_ = -1;
        if (pid_ > 0 && !stopped_) waitpid(pid_, nullptr, 0);
        stopped_ = true;
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    bool loaded_ = false;
    bool stopped_ = false;
};
