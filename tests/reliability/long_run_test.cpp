// The whole program at its limits and over long runs, on the headless
// presentation with module tables of the test's own: a before list that
// cannot take every module, the About box opened and closed until 100,000
// windows have come and gone, and 10,000 rounds of every command.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "globals.h"
#include "memory_probe.h"
#include "presentation/headless.h"
#include "program_run.h"
#include "resource.h"
#include "scale.h"
#include "user/input.h"
#include "user/window_system.h"

namespace {

using testing_support::ModuleRecord;
using testing_support::ProgramRun;

constexpr int listLimit = 32767;

// `count` modules M00000, M00001, ... in name order, each used `usage` times.
std::vector<ModuleRecord> modules(int count, WORD usage = 1, const char *prefix = "M") {
    std::vector<ModuleRecord> rows;
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%s%05d", prefix, i);
        rows.push_back({name, static_cast<WORD>(i + 1), usage, std::string("/lib/") + name + ".so"});
    }
    return rows;
}

LRESULT countOf(int listId) { return SendDlgItemMessage(hMainWnd, listId, LB_GETCOUNT, 0, 0); }

std::string textAt(int listId, LRESULT index) {
    char buffer[300] = "";
    SendDlgItemMessage(hMainWnd, listId, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

platform::HeadlessPresentation &headless() {
    return static_cast<platform::HeadlessPresentation &>(platform::WindowSystem::current().presentation());
}

TEST(Limits, AFullListRefusesTheRestAndTheProgramGoesOn) {
    // One module more than a list can hold; after the program started, one
    // more again, which sorts first.
    std::vector<ModuleRecord> started = modules(listLimit + 1);
    started.insert(started.begin(), ModuleRecord{"A0NEW", 0x7001, 1, "/opt/a0new.exe"});
    const int result = ProgramRun(modules(listLimit + 1))
                           .then([](ProgramRun &p) {
                               EXPECT_EQ(countOf(IDC_BEFORE), listLimit);
                               EXPECT_EQ(textAt(IDC_BEFORE, listLimit - 1), "M32766") << "the last module is the one refused";
                               EXPECT_EQ(SendDlgItemMessage(hMainWnd, IDC_BEFORE, LB_ADDSTRING, 0,
                                                            reinterpret_cast<LPARAM>("M99999")),
                                         LB_ERRSPACE);
                               p.click(IDC_LISTDIFF);
                           })
                           .then([&](ProgramRun &p) {
                               // The after list is full too: "A0NEW" got in, the last two did not.
                               EXPECT_EQ(countOf(IDC_AFTER), listLimit);
                               EXPECT_EQ(p.texts(IDC_DIFFS), (std::vector<std::string>{}))
                                   << "the unchanged table holds nothing new";
                               p.setModules(started);
                               p.click(IDC_LISTDIFF);
                           })
                           .then([](ProgramRun &p) {
                               EXPECT_EQ(countOf(IDC_AFTER), listLimit);
                               EXPECT_EQ(textAt(IDC_AFTER, 0), "A0NEW");
                               EXPECT_EQ(p.texts(IDC_DIFFS),
                                         (std::vector<std::string>{"A0NEW\t1  \t00028673\texe\t/opt/a0new.exe"}));
                               p.click(IDC_RESETALL);
                           })
                           .then([](ProgramRun &p) {
                               EXPECT_EQ(countOf(IDC_BEFORE), listLimit);
                               EXPECT_EQ(countOf(IDC_AFTER), 0);
                               (void)p;
                               platform::input::postMenuCommand(hMainWnd, IDM_ABOUT);
                           })
                           .then([](ProgramRun &) {
                               HWND about = platform::WindowSystem::current().activeWindow();
                               EXPECT_NE(about, hMainWnd) << "the About box opened";
                               platform::input::postClick(GetDlgItem(about, IDOK));
                           })
                           .then([](ProgramRun &) { platform::input::postClose(hMainWnd); })
                           .run();
    EXPECT_EQ(result, 0);
}

// Opens and closes the About box until `windows` windows have been made,
// then closes the program.  Each opening runs as one idle step and each OK
// as the next, chained so the steps take no memory of their own.
struct AboutRounds {
    std::size_t windows = static_cast<std::size_t>(reliability::scaled(100000));
    std::size_t createdAtStart = 0;
    std::size_t rounds = 0;
    HWND highestHandle = 0;
    bool stuck = false;

    std::size_t created() const { return headless().changes(platform::WindowChange::Created) - createdAtStart; }

    void open() {
        if (created() >= windows) {
            finish();
            return;
        }
        platform::input::postMenuCommand(hMainWnd, IDM_ABOUT);
        headless().whenIdle([this] { close(); });
    }

    void close() {
        HWND about = platform::WindowSystem::current().activeWindow();
        if (about == hMainWnd || about == 0) {
            stuck = true;  // the box did not open; end the run
            finish();
            return;
        }
        ++rounds;
        platform::WindowSystem::current().forEachWindow(
            [this](HWND handle, const platform::Window &) { highestHandle = std::max(highestHandle, handle); });
        platform::input::postClick(GetDlgItem(about, IDOK));
        headless().whenIdle([this] { open(); });
    }

    void finish() {
        EXPECT_FALSE(stuck) << "the About box did not open after " << rounds << " rounds, " << created() << " windows";
        EXPECT_GE(created(), windows);
        // The live windows and the 256 freed handles that wait before reuse.
        EXPECT_LT(highestHandle, 1024) << "handles are not being reused";
        EXPECT_EQ(platform::WindowSystem::current().windowCount(), windowsOfTheMainWindow);
        std::printf("About box: %zu rounds, %zu windows made and destroyed, highest handle %u\n", rounds, created(),
                    unsigned{highestHandle});
        platform::input::postClose(hMainWnd);
    }

    std::size_t windowsOfTheMainWindow = 0;
};

TEST(LongRun, TheAboutBoxOpensAndClosesUntil100000WindowsHaveComeAndGone) {
    AboutRounds about;
    const int result = ProgramRun(modules(40))
                           .then([&](ProgramRun &) {
                               about.createdAtStart = headless().changes(platform::WindowChange::Created);
                               about.windowsOfTheMainWindow = platform::WindowSystem::current().windowCount();
                               about.open();
                           })
                           .run();
    EXPECT_EQ(result, 0);
}

// Rounds of "List differences", both options toggled and "Reset all", with
// the module table changing between the records; the heap is weighed after
// a warm-up and again at the end, at the same point of a round.
struct CommandRounds {
    static constexpr int newModules = 20;
    long rounds = reliability::scaled(10000);
    int warmUp = 500;
    long round = 0;
    std::size_t heapAfterWarmUp = 0;
    std::size_t windows = 0;
    std::vector<ModuleRecord> atStart = modules(120);
    std::vector<ModuleRecord> started = [] {
        std::vector<ModuleRecord> rows = modules(120);
        for (std::size_t i = 0; i < rows.size(); i += 3) rows[i].usage = 2;
        for (const ModuleRecord &r : modules(newModules, 1, "N")) rows.push_back(r);
        return rows;
    }();
    ProgramRun *program = nullptr;

    void listDifferences() {
        if (round == warmUp) heapAfterWarmUp = reliability::heapBytesInUse();
        if (round == rounds) {
            finish();
            return;
        }
        program->setModules(started);
        program->click(IDC_LISTDIFF);
        headless().whenIdle([this] { toggleOptions(); });
    }

    void toggleOptions() {
        // Even rounds start with "by name" alone: the new modules, no more.
        if (round % 2 == 0 && countOf(IDC_DIFFS) != newModules) {
            ADD_FAILURE() << "round " << round << ": " << countOf(IDC_DIFFS) << " lines";
            finish();
            return;
        }
        program->click(IDC_BYCOUNT);
        program->click(IDC_BYNAME);
        headless().whenIdle([this] { resetAll(); });
    }

    void resetAll() {
        program->setModules(atStart);
        program->click(IDC_RESETALL);
        ++round;
        headless().whenIdle([this] { listDifferences(); });
    }

    void finish() {
        const std::size_t heapAtEnd = reliability::heapBytesInUse();
        EXPECT_EQ(round, rounds);
        EXPECT_LT(heapAtEnd, heapAfterWarmUp + 32 * 1024)
            << "the heap grew from " << heapAfterWarmUp << " to " << heapAtEnd << " bytes";
        EXPECT_FALSE(reliability::leaksFound());
        EXPECT_EQ(platform::WindowSystem::current().windowCount(), windows);
        std::printf("Commands: %ld rounds; heap %zu bytes after %d rounds, %zu at the end\n", round, heapAfterWarmUp,
                    warmUp, heapAtEnd);
        platform::input::postClose(hMainWnd);
    }
};

TEST(LongRun, TenThousandRoundsOfEveryCommandKeepMemoryFlat) {
    CommandRounds commands;
    const int result = ProgramRun(commands.atStart)
                           .then([&](ProgramRun &p) {
                               commands.program = &p;
                               commands.windows = platform::WindowSystem::current().windowCount();
                               commands.listDifferences();
                           })
                           .run();
    EXPECT_EQ(result, 0);
}

}  // namespace
