// ModuleFirst, ModuleNext, ModuleFindName and ModuleFindHandle over a module
// table, how often they scan a live source, and the module list as a part
// of its window system.

#include <windows.h>
#include <toolhelp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "headless_system.h"
#include "toolhelp/module_source.h"

namespace {

using platform::toolhelp::ModuleRecord;
using platform::toolhelp::ModuleSnapshot;
using platform::toolhelp::ModuleSource;
using platform::toolhelp::ScopedModuleSource;
using platform::toolhelp::ScopedModuleTable;
using testing_support::HeadlessSystem;

// An entry ready for a call: the size is right and every other byte is 0xAA, so a field the call
// fails to fill shows up as garbage rather than as a plausible zero.
MODULEENTRY freshEntry() {
    MODULEENTRY entry;
    std::memset(&entry, 0xAA, sizeof entry);  // garbage, as in uninitialised storage
    entry.dwSize = sizeof(MODULEENTRY);
    return entry;
}

// A record whose path is built from its name: row("USER", 2) has handle 2, usage 1 and the path
// C:\WINDOWS\SYSTEM\USER.DLL.
ModuleRecord row(const char *name, std::uint16_t handle, std::uint16_t usage = 1) {
    return {name, handle, usage, std::string("C:\\WINDOWS\\SYSTEM\\") + name + ".DLL"};
}

// Names from one whole walk. ModuleFirst takes a new scan, so the result reflects the source as it
// is now; the same entry goes through all the calls because it carries the position of the walk.
std::vector<std::string> enumerate() {
    std::vector<std::string> names;
    MODULEENTRY entry = freshEntry();
    for (BOOL more = ModuleFirst(&entry); more; more = ModuleNext(&entry)) names.push_back(entry.szModule);
    return names;
}

TEST(ModuleEnumeration, WalksTheTableInTheOrderGiven) {
    // Neither the names nor the handles are in ascending order, so sorting by either would give
    // another list.
    HeadlessSystem system({row("zeta", 3), row("Alpha", 1), row("mid", 2)});
    EXPECT_EQ(enumerate(), (std::vector<std::string>{"zeta", "Alpha", "mid"}));
    system.setModules({});
    EXPECT_TRUE(enumerate().empty());
}

TEST(ModuleEnumeration, FillsEveryFieldAndTerminatesWithinIt) {
    // 301 characters, more than the path field can hold.
    const std::string longPath = "/" + std::string(300, 'p');
    HeadlessSystem system({{"KERNEL", 0x8001, 7, "C:\\WINDOWS\\SYSTEM\\KRNL386.EXE"},
                           {"overlongname", 5, 65535, longPath}});
    MODULEENTRY entry = freshEntry();
    ASSERT_TRUE(ModuleFirst(&entry));
    EXPECT_STREQ(entry.szModule, "KERNEL");
    EXPECT_EQ(entry.hModule, 0x8001);
    EXPECT_EQ(entry.wcUsage, 7);
    EXPECT_STREQ(entry.szExePath, "C:\\WINDOWS\\SYSTEM\\KRNL386.EXE");
    EXPECT_EQ(entry.dwSize, sizeof(MODULEENTRY));
    // Starts at the terminator, index 29 for this path, and runs to the end of the field, so none
    // of the 0xAA bytes of freshEntry() may remain behind the text.
    for (std::size_t i = std::strlen(entry.szExePath); i < sizeof entry.szExePath; ++i)
        ASSERT_EQ(entry.szExePath[i], '\0') << "leftover byte at " << i;

    ASSERT_TRUE(ModuleNext(&entry));
    // The name field keeps nine characters and a terminator, so "overlongname" loses its last
    // three.
    EXPECT_STREQ(entry.szModule, "overlongn");
    EXPECT_EQ(entry.wcUsage, 65535);
    // 255 characters of the 301 and a terminator fill the field.
    EXPECT_EQ(std::string(entry.szExePath), longPath.substr(0, 255));
}

TEST(ModuleEnumeration, RefusesAWrongSizeOrPosition) {
    HeadlessSystem system({row("A", 1), row("B", 2), row("C", 3)});
    // 275 and 277 lie one byte either side of the size that is accepted, so the check must be for
    // equality and not for a minimum.
    for (const DWORD size : {DWORD{0}, DWORD{275}, DWORD{277}, DWORD{0xFFFFFFFF}}) {
        SCOPED_TRACE(size);
        MODULEENTRY entry = freshEntry();
        entry.dwSize = size;
        EXPECT_FALSE(ModuleFirst(&entry));
        EXPECT_FALSE(ModuleNext(&entry));
        EXPECT_EQ(ModuleFindName(&entry, "A"), 0);
        EXPECT_EQ(ModuleFindHandle(&entry, 1), 0);
    }
    EXPECT_FALSE(ModuleFirst(nullptr));
    EXPECT_FALSE(ModuleNext(nullptr));

    MODULEENTRY entry = freshEntry();
    ASSERT_TRUE(ModuleFirst(&entry));
    // With three modules the valid positions for ModuleNext are 1 and 2. Position 0 is the first
    // module, which ModuleNext does not return, and 3 is already past the end.
    for (const WORD position : {WORD{0}, WORD{3}, WORD{4}, WORD{0xFFFF}}) {
        SCOPED_TRACE(position);
        entry.wNext = position;
        EXPECT_FALSE(ModuleNext(&entry));
    }
    // Positions count from zero, so 2 is the third module, although B has not been visited.
    entry.wNext = 2;  // the position is all ModuleNext goes by
    ASSERT_TRUE(ModuleNext(&entry));
    EXPECT_STREQ(entry.szModule, "C");
}

TEST(ModuleEnumeration, NextWithoutFirstFindsNothing) {
    HeadlessSystem system({row("A", 1)});
    MODULEENTRY entry = freshEntry();
    entry.wNext = 1;
    EXPECT_FALSE(ModuleNext(&entry));
}

TEST(ModuleEnumeration, WalkKeepsItsScanWhenTheTableChanges) {
    HeadlessSystem system({row("A", 1), row("B", 2)});
    MODULEENTRY entry = freshEntry();
    ASSERT_TRUE(ModuleFirst(&entry));
    // The walk under way goes on over the scan its ModuleFirst took and still finds B. The new
    // table shows once enumerate() calls ModuleFirst again.
    system.setModules({row("X", 9)});
    ASSERT_TRUE(ModuleNext(&entry));
    EXPECT_STREQ(entry.szModule, "B");
    EXPECT_EQ(enumerate(), (std::vector<std::string>{"X"}));
}

TEST(ModuleFindName, MatchesTheWholeNameWithoutRegardToCase) {
    // Longer names first: a prefix match would take them.
    HeadlessSystem system({row("USER32", 1), row("USER", 2), row("dup", 3), row("DUP", 4),
                           row("\xC3\xA9t\xC3\xA9", 5)});
    struct Case {
        const char *name;
        HMODULE handle;
    };
    // "User3" is a prefix of USER32 and "users" is longer than USER, so both must miss. The two
    // accented names differ in bytes outside ASCII, 0xA9 against 0x89, which are compared as they
    // are.
    const std::vector<Case> cases = {
        {"user", 2},   {"USER32", 1}, {"User3", 0},       {"users", 0}, {"", 0},
        {"Dup", 3},  // the first in enumeration order
        {"\xC3\xA9t\xC3\xA9", 5},
        {"\xC3\x89T\xC3\x89", 0},  // only ASCII letters fold
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MODULEENTRY entry = freshEntry();
        EXPECT_EQ(ModuleFindName(&entry, c.name), c.handle);
        // After a miss the entry still holds the filler of freshEntry(), so its handle is compared
        // for hits alone.
        if (c.handle) {
            EXPECT_EQ(entry.hModule, c.handle);
        }
    }
    MODULEENTRY entry = freshEntry();
    EXPECT_EQ(ModuleFindName(&entry, nullptr), 0);
}

TEST(ModuleFindName, LeavesTheEntryAloneWhenNothingMatches) {
    HeadlessSystem system({row("GDI", 2)});
    MODULEENTRY entry = freshEntry();
    ASSERT_EQ(ModuleFindName(&entry, "GDI"), 2);
    // A miss is told by the returned 0 alone; the entry still describes GDI from the call before.
    EXPECT_EQ(ModuleFindName(&entry, "SOUND"), 0);
    EXPECT_STREQ(entry.szModule, "GDI");
}

TEST(ModuleFindName, SeesEachSetAtOnce) {
    HeadlessSystem system({row("KERNEL", 1, 3)});
    MODULEENTRY entry = freshEntry();
    EXPECT_EQ(ModuleFindName(&entry, "MMSYSTEM"), 0);
    // No new message begins between these lookups, so the scan already taken would still serve.
    // Setting the modules has to put it out of use, or MMSYSTEM would stay unfound and KERNEL
    // would keep usage 3.
    system.setModules({row("KERNEL", 1, 4), row("MMSYSTEM", 6)});
    EXPECT_EQ(ModuleFindName(&entry, "mmsystem"), 6);
    ASSERT_EQ(ModuleFindName(&entry, "kernel"), 1);
    EXPECT_EQ(entry.wcUsage, 4);
    system.setModules({row("KERNEL", 1, 3)});
    EXPECT_EQ(ModuleFindName(&entry, "MMSYSTEM"), 0);
}

TEST(ModuleFindName, ModuleNextGoesOnFromTheModuleFound) {
    HeadlessSystem system({row("A", 1), row("B", 2), row("C", 3)});
    MODULEENTRY entry = freshEntry();
    // A lookup leaves the entry placed like a step of a walk: B is at position 1, so the next
    // position is 2, which gives C. After that comes 3, the end of the table.
    ASSERT_EQ(ModuleFindName(&entry, "b"), 2);
    ASSERT_TRUE(ModuleNext(&entry));
    EXPECT_STREQ(entry.szModule, "C");
    EXPECT_FALSE(ModuleNext(&entry));
}

TEST(ModuleFindName, FindsEveryModuleOfALargeTable) {
    // Every name twice, the second time in upper case: the first must win.
    std::vector<ModuleRecord> rows;
    // Number i puts "Mod" at index 2(i - 1) and "MOD" right behind it. The second handle is i +
    // 32000, at most 64000, so it still fits in 16 bits and no handle occurs twice.
    for (std::uint16_t i = 1; i <= 32000; ++i) {
        const std::string number = std::to_string(i);
        rows.push_back({"Mod" + number, i, 1, "/m/" + number});
        rows.push_back({"MOD" + number, static_cast<std::uint16_t>(i + 32000), 1, "/M/" + number});
    }
    // Mod6 moves far down, behind MOD6, which then comes first.
    std::swap(rows[10], rows[40000]);
    HeadlessSystem system(rows);
    MODULEENTRY entry = freshEntry();
    for (std::uint16_t i = 1; i <= 32000; ++i) {
        const std::string name = "mOD" + std::to_string(i);
        // Index 10 held Mod6 and index 40000 held Mod20001. After the swap MOD6, at index 11,
        // comes first with handle 32006, while Mod20001 has moved forward and still precedes its
        // twin.
        const HMODULE first = i == 6 ? HMODULE(6 + 32000) : HMODULE(i);
        ASSERT_EQ(ModuleFindName(&entry, name.c_str()), first) << name;
        // Handles are unique here, so the swap does not change what a search by handle finds, not
        // even for 6.
        ASSERT_EQ(ModuleFindHandle(&entry, i), i);
    }
    EXPECT_EQ(ModuleFindName(&entry, "Mod32001"), 0);
}

TEST(ModuleFindName, FindsEveryModuleOfATableInNameOrderWhateverTheOrderOfLookups) {
    // A scan's order: by name without regard to case, equal names together.
    std::vector<ModuleRecord> rows;
    std::vector<std::pair<std::string, HMODULE>> firsts;
    for (std::uint16_t i = 0; i < 1000; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "m%04u", static_cast<unsigned>(i));
        // Odd handles for the first of each name, which leaves the even number after each one free
        // for its upper-case twin.
        const auto handle = static_cast<std::uint16_t>(2 * i + 1);
        rows.push_back({name, handle, 1, std::string("/m/") + name});
        firsts.push_back({name, handle});
        // Every seventh name has a twin right behind it, equal but for case. For i = 7, m0007 has
        // handle 15 and M0007 has 16, and a search that lands on the twin must still answer 15.
        if (i % 7 == 0) rows.push_back({"M" + std::string(name + 1), static_cast<std::uint16_t>(handle + 1), 1, "/M"});
    }
    HeadlessSystem system(rows);
    std::vector<std::size_t> order(firsts.size());
    std::iota(order.begin(), order.end(), 0);
    // Ascending, descending, and a copy that is shuffled below. An answer must not depend on which
    // name was looked up before it.
    std::vector<std::vector<std::size_t>> orders = {order, {order.rbegin(), order.rend()}, order};
    std::shuffle(orders[2].begin(), orders[2].end(), std::mt19937(14));
    for (const auto &lookups : orders) {
        MODULEENTRY entry = freshEntry();
        for (const std::size_t i : lookups) {
            ASSERT_EQ(ModuleFindName(&entry, firsts[i].first.c_str()), firsts[i].second) << firsts[i].first;
            // Names that would lie just before and just after it, and are not there.
            ASSERT_EQ(ModuleFindName(&entry, (firsts[i].first + "0").c_str()), 0);
            // The first four characters, "m000" for m0007, sort before all the names that begin
            // with them and equal none.
            ASSERT_EQ(ModuleFindName(&entry, firsts[i].first.substr(0, 4).c_str()), 0);
        }
    }
    MODULEENTRY entry = freshEntry();
    EXPECT_EQ(ModuleFindName(&entry, "a"), 0) << "before every name";
    EXPECT_EQ(ModuleFindName(&entry, "z"), 0) << "after every name";
    EXPECT_EQ(ModuleFindName(&entry, "M0007"), 15) << "the first of the two";
}

TEST(ModuleFindHandle, FindsTheFirstModuleWithThatHandle) {
    HeadlessSystem system({row("A", 9), row("B", 7), row("C", 7)});
    MODULEENTRY entry = freshEntry();
    EXPECT_EQ(ModuleFindHandle(&entry, 7), 7);
    EXPECT_STREQ(entry.szModule, "B");
    // 0 is also the answer for "not found", so no module can be reported under it.
    EXPECT_EQ(ModuleFindHandle(&entry, 0), 0);
    EXPECT_EQ(ModuleFindHandle(&entry, 8), 0);
}

TEST(ModuleSourceGuard, InnerSourceGivesWayToTheOuterOne) {
    HeadlessSystem outer({row("OUTER", 1)});
    {
        ScopedModuleTable inner({row("INNER", 2)});
        // While the inner guard lives, its table answers in place of the one the system was given.
        EXPECT_EQ(enumerate(), (std::vector<std::string>{"INNER"}));
    }
    EXPECT_EQ(enumerate(), (std::vector<std::string>{"OUTER"}));
    MODULEENTRY entry = freshEntry();
    // The name is looked up too, since a lookup may reuse a scan, and the one of the inner table
    // must not outlive its guard.
    EXPECT_EQ(ModuleFindName(&entry, "INNER"), 0);
}

// A live system in miniature: every scan counts, and each scan's rows carry
// its number as their usage, so a test sees which scan answered.
class CountingSource : public ModuleSource {
public:
    // The counter belongs to the caller and must outlive the source, which holds a reference to
    // it.
    explicit CountingSource(int &scans) : scans_(scans) {}
    std::shared_ptr<const ModuleSnapshot> scan() override {
        // Counts before it is used, so the first scan is number 1 and usage 0 stays free to mean
        // that nothing was found.
        const auto number = static_cast<std::uint16_t>(++scans_);
        return std::make_shared<const ModuleSnapshot>(
            std::vector<ModuleRecord>{{"KERNEL", 1, number, "/k"}, {"USER", 2, number, "/u"}});
    }

private:
    int &scans_;
};

// Lookups over a counting source, with the start of each message under the test's control. The
// usage an entry reports is the number of the scan that answered.
class Freshness : public ::testing::Test {
protected:
    // The number of the scan in which the name was found, or 0 if it was not there.
    WORD usageFound(const char *name) {
        MODULEENTRY entry = freshEntry();
        return ModuleFindName(&entry, name) ? entry.wcUsage : WORD{0};
    }
    BOOL first() {
        MODULEENTRY entry = freshEntry();
        return ModuleFirst(&entry);
    }

    // Tells the window system that a new message starts, without posting or dispatching one. The
    // next lookup then has to scan again.
    void beginMessage() { system.windows().beginMessage(); }

    // The order of these members matters. The counter is built before the source that refers to it
    // and destroyed after it, and the source is put in place while the window system exists and
    // removed before that goes.
    int scans = 0;
    HeadlessSystem system;
    ScopedModuleSource source{std::make_unique<CountingSource>(scans)};
};

TEST_F(Freshness, OneScanServesEveryLookupOfAMessage) {
    beginMessage();
    EXPECT_EQ(usageFound("KERNEL"), 1);
    EXPECT_EQ(usageFound("USER"), 1);
    // A miss is answered from the same scan; it does not set off another in the hope of finding
    // the name.
    EXPECT_EQ(usageFound("NONE"), 0);
    EXPECT_EQ(scans, 1);
    beginMessage();
    EXPECT_EQ(usageFound("user"), 2);
    EXPECT_EQ(usageFound("kernel"), 2);
    EXPECT_EQ(scans, 2);
}

TEST_F(Freshness, ModuleFirstScansAfreshAndServesTheLookupsAfterIt) {
    beginMessage();
    EXPECT_EQ(usageFound("KERNEL"), 1);
    // The lookup was scan 1 and the two calls of ModuleFirst are scans 2 and 3, although all of
    // them fall in one message. The lookup that follows finds usage 3 and adds no scan.
    ASSERT_TRUE(first());
    ASSERT_TRUE(first());
    EXPECT_EQ(scans, 3);
    EXPECT_EQ(usageFound("USER"), 3);
    EXPECT_EQ(scans, 3);
    beginMessage();
    EXPECT_EQ(usageFound("USER"), 4);
}

TEST_F(Freshness, AScanFromAnEarlierSourceIsNotReused) {
    beginMessage();
    EXPECT_EQ(usageFound("KERNEL"), 1);
    {
        ScopedModuleTable table({row("KERNEL", 1, 50)});
        // The table's own usage, 50, shows that the kept scan of the counting source was not used.
        // This lookup does not raise the count, as the table answers it.
        EXPECT_EQ(usageFound("KERNEL"), 50);
    }
    // Still the same message, yet the answer comes from scan 2: a change of source ends the use of
    // scan 1, even when the earlier source comes back.
    EXPECT_EQ(usageFound("KERNEL"), 2);
}

// The usage each lookup found, as a window procedure sees it.
std::vector<WORD> *lookupsSeen = nullptr;

// Looks up two names for each WM_USER. Other messages, such as those sent while the window is
// created, go to the default procedure without a lookup and so cause no entry in the list.
LRESULT CALLBACK LookingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_USER) return DefWindowProc(hwnd, message, wParam, lParam);
    for (const char *name : {"KERNEL", "user"}) {
        MODULEENTRY entry = freshEntry();
        lookupsSeen->push_back(ModuleFindName(&entry, name) ? entry.wcUsage : WORD{0});
    }
    return 0;
}

TEST_F(Freshness, EachMessageTheLoopDispatchesScansOnce) {
    std::vector<WORD> seen;
    // Set before the window exists, as the procedure writes through this pointer. It points to a
    // local vector and is cleared before that goes.
    lookupsSeen = &seen;
    WNDCLASS wc{};
    wc.lpfnWndProc = LookingProc;
    wc.lpszClassName = "Looking";
    ASSERT_NE(RegisterClass(&wc), 0);
    const HWND window = CreateWindow("Looking", "", WS_OVERLAPPED, 0, 0, 100, 100, 0, 0, 0, nullptr);
    ASSERT_NE(window, 0);
    PostMessage(window, WM_USER, 0, 0);
    PostMessage(window, WM_USER, 0, 0);
    // The quit message is delivered after the messages already posted, so the loop handles both
    // WM_USER messages and then ends.
    PostQuitMessage(0);
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    lookupsSeen = nullptr;
    // Two lookups for each of two messages: the first of a pair scans and the second shares that
    // scan, which gives 1, 1 and then 2, 2.
    EXPECT_EQ(seen, (std::vector<WORD>{1, 1, 2, 2}));
    EXPECT_EQ(scans, 2);
}

// Like every call of the API, TOOLHELP needs a window system, and says so
// rather than keep a list of its own.
// A scan that could not list everything tells the user in the system's
// notice, each such scan once; a whole list leaves the notice as it is,
// since lists taken from the other may still be shown.
TEST(ModuleListOfASystem, AnIncompleteScanRaisesTheSystemNotice) {
    HeadlessSystem system({row("alpha", 1)});
    // A reference to the live list, so the sizes checked below include notices raised later in the
    // test.
    const auto &notices = system.presentation().notices();
    enumerate();
    EXPECT_TRUE(notices.empty());

    platform::toolhelp::ScanShortfall starved;
    starved.processesUnread = 3;
    starved.unreadError = EMFILE;
    system.setModules({row("alpha", 1)}, starved);
    // An incomplete scan still hands out the modules it found; the notice comes in addition to
    // them.
    EXPECT_EQ(enumerate(), std::vector<std::string>{"alpha"});
    // Ends the test if no notice was raised, since the checks below read the first one.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("is incomplete: 3 processes could not be read (Too many open files)."), std::string::npos)
        << notices[0];
    EXPECT_EQ(system.windows().notice(), notices[0]);

    system.setModules({row("alpha", 1)});
    enumerate();
    // The whole list neither adds a notice nor clears the one that is showing.
    EXPECT_EQ(notices.size(), 1u);
    EXPECT_EQ(system.windows().notice(), notices[0]);

    platform::toolhelp::ScanShortfall failed;
    failed.failure = "cannot open /proc: Permission denied";
    system.setModules({}, failed);
    MODULEENTRY entry = freshEntry();
    // A scan that failed outright leaves nothing to walk, so the caller gets FALSE and the reason
    // goes to the user in the notice.
    EXPECT_FALSE(ModuleFirst(&entry));
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_NE(notices[1].find("could not be read: cannot open /proc: Permission denied."), std::string::npos)
        << notices[1];
}

TEST(ModuleListOfASystem, NeedsAWindowSystem) {
    // The entry has a valid size, so a wrong size cannot be what stops the calls. No
    // HeadlessSystem is made in this test, and each call must end the process with this message.
    MODULEENTRY entry = freshEntry();
    EXPECT_DEATH(ModuleFirst(&entry), "no window system exists");
    EXPECT_DEATH(ModuleFindName(&entry, "KERNEL"), "no window system exists");
}

// TOOLHELP's state is its window system's: nothing of it reaches the next.
TEST(ModuleListOfASystem, EndsWithItsWindowSystem) {
    MODULEENTRY entry = freshEntry();
    {
        HeadlessSystem first({row("A", 1), row("B", 2)});
        // Leaves the entry at position 1, which is also a valid position in the table of the
        // second system. ModuleNext must therefore fail there for want of a walk, not because the
        // position is out of range.
        ASSERT_TRUE(ModuleFirst(&entry));
    }
    HeadlessSystem second({row("X", 1), row("Y", 2)});
    EXPECT_FALSE(ModuleNext(&entry)) << "the walk of the system before was still there";
    EXPECT_EQ(ModuleFindName(&entry, "A"), 0);
    EXPECT_EQ(enumerate(), (std::vector<std::string>{"X", "Y"}));
}

TEST(ModuleListOfASystem, AGuardThatOutlivesItsSystemLeavesTheNextOneAlone) {
    auto first = std::make_unique<HeadlessSystem>();
    auto stale = std::make_unique<ScopedModuleTable>(std::vector<ModuleRecord>{row("STALE", 1)});
    // The system goes first, while the guard is still in place, which is the reverse of the usual
    // nesting.
    first.reset();
    HeadlessSystem next({row("NEXT", 2)});
    // The guard ends while another system exists. It must neither take away that system's source
    // nor put an older one in its place, so the list is still NEXT.
    stale.reset();
    EXPECT_EQ(enumerate(), (std::vector<std::string>{"NEXT"}));
}

}  // namespace
