// Snapshots and passes while other processes start and exit as fast as the
// machine lets them, some loading and unloading a library as they go: every
// snapshot stays well formed, and no file descriptor is left open but the
// maps files a scan keeps for the processes it met, each once.
#include <windows.h>
#include <toolhelp.h>

#include <dirent.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "compare.h"
#include "entries.h"
#include "host_window.h"
#include "scale.h"
#include "support/text.h"

extern char **environ;

namespace {

constexpr int beforeId = 103, afterId = 104, diffsId = 105;
constexpr int churners = 12;

struct Descriptors {
    int others = 0;                  // not a maps file of /proc
    std::vector<std::string> maps;  // "/proc/PID/maps", sorted
};

Descriptors openDescriptors() {
    Descriptors open;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (const dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            char target[256] = {};
            const std::string link = std::string("/proc/self/fd/") + entry->d_name;
            const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
            const std::string path(target, length > 0 ? static_cast<std::size_t>(length) : 0);
            if (path.starts_with("/proc/") && path.ends_with("/maps"))
                open.maps.push_back(path);
            else
                ++open.others;
        }
        closedir(dir);
    }
    --open.others;  // the one opendir holds
    std::sort(open.maps.begin(), open.maps.end());
    return open;
}

// A process that starts children one after another until it is stopped:
// every second one loads and unloads the probe library a few times, the
// others exit at once.  It reports how many it started.  It ends with the
// test process; its children end on their own within milliseconds.
class Churner {
public:
    Churner() {
        if (pipe(report_) != 0) return;
        const std::string program = testing_support::probeChildProgram(), library = testing_support::probeLibrary();
        pid_ = testing_support::forkEndingWithParent();
        if (pid_ != 0) {
            close(report_[1]);
            return;
        }
        close(report_[0]);
        ::signal(SIGTERM, [](int) { stop = 1; });
        unsigned long started = 0;
        char *cycle[] = {const_cast<char *>(program.c_str()), const_cast<char *>("--cycle"), const_cast<char *>("5"),
                         const_cast<char *>(library.c_str()), nullptr};
        char *quick[] = {const_cast<char *>(program.c_str()), const_cast<char *>("--cycle"), const_cast<char *>("0"),
                         const_cast<char *>(library.c_str()), nullptr};
        while (!stop) {
            pid_t child;
            if (posix_spawn(&child, cycle[0], nullptr, nullptr, started % 2 ? cycle : quick, environ) != 0) break;
            waitpid(child, nullptr, 0);
            ++started;
        }
        if (write(report_[1], &started, sizeof started) != sizeof started) _exit(1);
        _exit(0);
    }
    ~Churner() { finish(); }
    Churner(const Churner &) = delete;
    Churner &operator=(const Churner &) = delete;

    // Stops it and returns how many processes it started.
    unsigned long finish() {
        if (pid_ <= 0) return 0;
        kill(pid_, SIGTERM);
        unsigned long started = 0;
        if (read(report_[0], &started, sizeof started) != sizeof started) started = 0;
        close(report_[0]);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return started;
    }

    bool running() const { return pid_ > 0; }

private:
    static inline volatile sig_atomic_t stop = 0;
    pid_t pid_ = -1;
    int report_[2] = {-1, -1};
};

// Whether the process of a kept "/proc/PID/maps" is still there.
bool processExists(const std::string &maps) { return access(maps.substr(0, maps.size() - 5).c_str(), F_OK) == 0; }

std::string textOf(HWND window, int listId, LRESULT index) {
    const LRESULT length = SendDlgItemMessage(window, listId, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    std::string text(static_cast<std::size_t>(std::max<LRESULT>(length, 0)) + 1, '\0');
    SendDlgItemMessage(window, listId, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
    return text;
}

// The walk of TOOLHELP's list, entry by entry, against the field bounds.
void checkWalk(long snapshot) {
    MODULEENTRY entry;
    entry.dwSize = sizeof entry;
    std::string previous;
    int count = 0;
    for (BOOL more = ModuleFirst(&entry); more; more = ModuleNext(&entry), ++count) {
        const std::size_t name = strnlen(entry.szModule, sizeof entry.szModule);
        const std::size_t path = strnlen(entry.szExePath, sizeof entry.szExePath);
        ASSERT_TRUE(name >= 1 && name <= 9) << "snapshot " << snapshot;
        ASSERT_LE(path, 255u) << "snapshot " << snapshot;
        ASSERT_EQ(entry.szExePath[0], '/') << "snapshot " << snapshot << ": " << entry.szExePath;
        ASSERT_GE(entry.wcUsage, 1) << "snapshot " << snapshot << ": " << entry.szModule;
        ASSERT_LE(platform::compareNoCase(previous, entry.szModule), 0) << "snapshot " << snapshot;
        previous = entry.szModule;
    }
    ASSERT_GT(count, 0) << "snapshot " << snapshot;
}

// A module list as the program keeps it: sorted names of 1 to 9 bytes, each
// with a usage count of at least 1.  An item is its name as a column (a tab
// or a backslash in it escaped, as other tests' files have them).
void checkList(HWND window, int listId, long snapshot) {
    const LRESULT count = SendDlgItemMessage(window, listId, LB_GETCOUNT, 0, 0);
    ASSERT_GT(count, 0) << "snapshot " << snapshot;
    std::string previous;
    for (LRESULT i = 0; i < count; ++i) {
        const std::string item = textOf(window, listId, i);
        std::string unescaped = item;
        UnescapeColumn(unescaped.data());
        const std::string_view name(unescaped.c_str());
        ASSERT_TRUE(!name.empty() && name.size() <= 9) << "snapshot " << snapshot << " item " << i << ": " << item;
        ASSERT_LE(platform::compareNoCase(previous, item), 0) << "snapshot " << snapshot << " item " << i;
        const LRESULT usage = SendDlgItemMessage(window, listId, LB_GETITEMDATA, static_cast<WPARAM>(i), 0);
        ASSERT_GE(usage & 0xFFFF, 1) << "snapshot " << snapshot << " " << item;
        previous = item;
    }
}

TEST(Churn, SnapshotsStayWellFormedWhileProcessesComeAndGo) {
    const long snapshots = reliability::scaled(100);
    const int descriptorsAtStart = openDescriptors().others;
    std::vector<std::unique_ptr<Churner>> churn;
    for (int i = 0; i < churners; ++i) {
        churn.push_back(std::make_unique<Churner>());
        ASSERT_TRUE(churn.back()->running());
    }

    testing_support::HostWindow host;
    for (int id : {beforeId, afterId, diffsId}) host.addListBox(id);
    FillModuleList(host.handle(), beforeId);
    for (long snapshot = 0; snapshot < snapshots; ++snapshot) {
        ASSERT_NO_FATAL_FAILURE(checkWalk(snapshot));
        FillModuleList(host.handle(), afterId);
        SendDlgItemMessage(host.handle(), diffsId, LB_RESETCONTENT, 0, 0);
        ListDifferences(host.handle(), diffsId, beforeId, afterId);
        ASSERT_NO_FATAL_FAILURE(checkList(host.handle(), beforeId, snapshot));
        ASSERT_NO_FATAL_FAILURE(checkList(host.handle(), afterId, snapshot));
        // Each line starts with a name of the after list, then a tab (a
        // name may hold a tab of its own).
        const LRESULT lines = SendDlgItemMessage(host.handle(), diffsId, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < lines; ++i) {
            const std::string line = textOf(host.handle(), diffsId, i);
            bool named = false;
            for (std::size_t tab = line.find('\t'); !named && tab != std::string::npos; tab = line.find('\t', tab + 1))
                named = SendDlgItemMessage(host.handle(), afterId, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(line.substr(0, tab).c_str())) >= 0;
            ASSERT_TRUE(named) << line;
        }
        if (snapshot % 10 == 9) FillModuleList(host.handle(), beforeId);
    }

    unsigned long started = 0;
    for (auto &churner : churn) started += churner->finish();
    std::printf("Churn: %ld snapshots and passes while %lu processes started and exited\n", snapshots, started);
    EXPECT_GT(started, 0u);
    // A scan gives up the files of the processes that went before it.  Any
    // process of the machine may end right after a scan, so the files kept
    // by one scan for processes gone by then are the ones the next must close.
    FillModuleList(host.handle(), afterId);
    std::vector<std::string> gone;
    for (const std::string &maps : openDescriptors().maps)
        if (!processExists(maps)) gone.push_back(maps);
    FillModuleList(host.handle(), afterId);
    const Descriptors open = openDescriptors();
    EXPECT_EQ(open.others, descriptorsAtStart);
    EXPECT_EQ(std::adjacent_find(open.maps.begin(), open.maps.end()), open.maps.end()) << "a process kept twice";
    std::printf("Churn: %zu maps files kept, %zu of them for processes that went before the last scan\n",
                open.maps.size(), gone.size());
    for (const std::string &maps : open.maps)
        // Its number may have been given to a new process since: that one is alive.
        EXPECT_TRUE(!std::binary_search(gone.begin(), gone.end(), maps) || processExists(maps))
            << maps << " is kept for a process that went before the scan";
}

}  // namespace
