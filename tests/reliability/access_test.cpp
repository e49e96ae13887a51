// The reader as an unprivileged user while root's processes run: what it may
// not read is left out without a word, what it may read is listed.  Run as
// root, the test reads as the system's unprivileged user nobody in a child
// process (it makes no account of its own); run as anyone else, it reads
// as itself.
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"
#include "toolhelp/proc_scanner.h"

namespace {

namespace fs = std::filesystem;
namespace th = platform::toolhelp;
using testing_support::Account;
using testing_support::ProbeChild;

constexpr const char *probeUser = "nobody";

std::optional<Account> probeAccount() {
    if (const passwd *user = getpwnam(probeUser)) return Account{user->pw_uid, user->pw_gid};
    return std::nullopt;
}

// A copy of the probe library that every user may load, in a folder of its own.
class PublicLibrary {
public:
    explicit PublicLibrary(const std::string &label) {
        std::string pattern = (fs::temp_directory_path() / "tarvelin-access-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        chmod(pattern.c_str(), 0755);
        std::error_code error;
        path_ = (folder_ / (label + ".so")).string();
        fs::copy_file(testing_support::probeLibrary(), path_, error);
        if (error || chmod(path_.c_str(), 0755) != 0) path_.clear();
    }
    ~PublicLibrary() {
        std::error_code ignored;
        if (!folder_.empty()) fs::remove_all(folder_, ignored);
    }
    PublicLibrary(const PublicLibrary &) = delete;
    PublicLibrary &operator=(const PublicLibrary &) = delete;

    const std::string &path() const { return path_; }

private:
    fs::path folder_;
    std::string path_;
};

struct Reading {
    bool scanned = false;
    std::vector<std::string> paths;
};

Reading readAll() {
    Reading reading;
    auto records = th::ProcScanner().scan();
    reading.scanned = bool(records);
    if (records)
        for (const th::ModuleRecord &r : *records) reading.paths.push_back(r.path);
    return reading;
}

// Reads the module list in a child that runs as `account`, and hands back
// what it saw (paths one per line; the test's own hold no newline).
std::optional<Reading> readAs(const Account &account) {
    int report[2];
    if (pipe(report) != 0) return std::nullopt;
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        if (setgroups(0, nullptr) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0) _exit(2);
        prctl(PR_SET_DUMPABLE, 1);
        const Reading reading = readAll();
        std::string text = reading.scanned ? "scanned\n" : "failed\n";
        for (const std::string &p : reading.paths) text += p + "\n";
        const bool sent = write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        _exit(sent ? 0 : 1);
    }
    close(report[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    Reading reading;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
        const std::string line = text.substr(from, end - from);
        if (from == 0)
            reading.scanned = line == "scanned";
        else
            reading.paths.push_back(line);
    }
    return reading;
}

bool holds(const Reading &reading, const std::string &path) {
    return std::find(reading.paths.begin(), reading.paths.end(), path) != reading.paths.end();
}

TEST(Access, WhatTheUserMayNotReadIsLeftOutAndTheRestIsListed) {
    PublicLibrary rootsOwn("rootonly"), usersOwn("useronly");
    ASSERT_FALSE(rootsOwn.path().empty());
    ASSERT_FALSE(usersOwn.path().empty());

    std::optional<Reading> reading;
    if (geteuid() == 0) {
        const std::optional<Account> account = probeAccount();
        if (!account) GTEST_SKIP() << "running as root, but this system has no user " << probeUser;
        const ProbeChild root({rootsOwn.path()});
        testing_support::ProbeStart asUser;
        asUser.user = *account;
        const ProbeChild user({usersOwn.path()}, asUser);
        ASSERT_TRUE(root.loaded());
        ASSERT_TRUE(user.loaded()) << "the child running as " << probeUser << " could not load its library";
        reading = readAs(*account);
        ASSERT_TRUE(reading) << "the reader could not run as " << probeUser;
    } else {
        // Already unprivileged: root's own processes are the ones out of reach.
        struct stat init {};
        if (stat("/proc/1", &init) != 0 || init.st_uid != 0)
            GTEST_SKIP() << "not root, and no process of root's to hide from this user";
        const ProbeChild user({usersOwn.path()});
        ASSERT_TRUE(user.loaded());
        reading = readAll();
        EXPECT_FALSE(holds(*reading, rootsOwn.path()));
    }
    EXPECT_TRUE(reading->scanned) << "a process the user may not read failed the whole scan";
    EXPECT_FALSE(holds(*reading, rootsOwn.path())) << "a library only root's process maps was listed";
    EXPECT_TRUE(holds(*reading, usersOwn.path())) << "the user's own process was left out";
    EXPECT_TRUE(holds(*reading, fs::canonical("/proc/self/exe").string())) << "the reader's own program was left out";
}

}  // namespace
