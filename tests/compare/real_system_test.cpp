// Snapshots and the pass on this machine's real module list, with a child
// process that brings in modules of the test's own.
#include <windows.h>
#include <toolhelp.h>

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "child_process.h"
#include "compare.h"
#include "entries.h"
#include "fixture_names.h"
#include "globals.h"
#include "host_window.h"
#include "list_contents.h"
#include "support/text.h"

namespace {

namespace fs = std::filesystem;
using testing_support::HostWindow;
using testing_support::listTexts;
using testing_support::ProbeChild;

constexpr int beforeId = 103, afterId = 104, diffsId = 105;

std::optional<WORD> countIn(HWND window, int listId, const std::string &name) {
    const LRESULT index = SendDlgItemMessage(window, listId, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(name.c_str()));
    if (index < 0) return std::nullopt;
    return LOWORD(SendDlgItemMessage(window, listId, LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

// The name of the module whose file is `path`, as a fresh walk of the
// module list gives it (a file keeps its name from scan to scan).
std::optional<std::string> moduleNameOf(const std::string &path) {
    MODULEENTRY entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ModuleFirst(&entry); more; more = ModuleNext(&entry))
        if (path == entry.szExePath) return std::string(entry.szModule);
    return std::nullopt;
}

// The C library this process maps, which every child of it maps too.
std::string cLibraryPath() {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const std::size_t slash = line.rfind('/');
        if (slash != std::string::npos && line.compare(slash + 1, 7, "libc.so") == 0)
            return line.substr(line.find('/'));
    }
    return {};
}

std::optional<std::string> lineOf(const std::vector<std::string> &lines, const std::string &name) {
    for (const std::string &line : lines)
        if (line.rfind(name + "\t", 0) == 0) return line;
    return std::nullopt;
}

// The child program and the library, copied under names no other process uses.
class RealSystem : public ::testing::Test {
protected:
    void SetUp() override {
        host.addListBox(beforeId);
        host.addListBox(afterId);
        host.addListBox(diffsId);
        const std::string tag = testing_support::processTag();
        std::string pattern = (fs::canonical(fs::temp_directory_path()) / "tarvelin-compare-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        childName = "tc" + tag;
        libraryName = "tp" + tag;
        childPath = folder / childName;
        libraryPath = folder / (libraryName + ".so");
        fs::copy_file(testing_support::probeChildProgram(), childPath, fs::copy_options::overwrite_existing);
        copiedChild.program = childPath.string();
        fs::copy_file(testing_support::probeLibrary(), libraryPath, fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        byName = 1;
        byCount = 0;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    HWND window() const { return host.handle(); }

    HostWindow host;
    fs::path folder, childPath, libraryPath;
    testing_support::ProbeStart copiedChild;  // the child program under its name of this test
    std::string childName, libraryName;
};

TEST_F(RealSystem, ASnapshotHoldsTheLoadedModulesSortedWithTheirCounts) {
    // This very test program is loaded, once at least, under whatever name
    // its file has (another build's copy of it may hold the plain one).
    const std::optional<std::string> selfName = moduleNameOf(fs::read_symlink("/proc/self/exe").string());
    ASSERT_TRUE(selfName) << "this program is not listed";
    FillModuleList(window(), beforeId);
    const std::vector<std::string> names = listTexts(window(), beforeId);
    ASSERT_GT(names.size(), 2u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        return platform::compareNoCase(a, b) < 0;
    }));
    ASSERT_TRUE(countIn(window(), beforeId, *selfName)) << *selfName;
    EXPECT_GE(*countIn(window(), beforeId, *selfName), 1);
    // Each item's count is its own module's, as the same scan tells it.  The
    // item is the name as a column: a tab or a backslash in it escaped.
    for (const std::string &name : names) {
        MODULEENTRY entry{};
        entry.dwSize = sizeof entry;
        std::string moduleName = name;
        UnescapeColumn(moduleName.data());
        moduleName.resize(std::strlen(moduleName.c_str()));
        ASSERT_NE(ModuleFindName(&entry, moduleName.c_str()), 0) << name;
        SCOPED_TRACE(name);
        if (std::count(names.begin(), names.end(), name) == 1) {
            EXPECT_EQ(countIn(window(), beforeId, name), entry.wcUsage);
        }
    }
}

TEST_F(RealSystem, AStartedProgramAndItsLibraryAreListedByName) {
    // The C library, by its file: another file may hold the name "libc".
    const std::string libcPath = cLibraryPath();
    ASSERT_FALSE(libcPath.empty()) << "this process maps no C library";
    const std::optional<std::string> libcName = moduleNameOf(libcPath);
    ASSERT_TRUE(libcName) << libcPath << " is not listed";
    FillModuleList(window(), beforeId);
    ProbeChild child({libraryPath.string()}, copiedChild);
    ASSERT_TRUE(child.loaded());
    FillModuleList(window(), afterId);

    byName = 1;
    byCount = 0;
    ListDifferences(window(), diffsId, beforeId, afterId);
    const std::vector<std::string> byNameLines = listTexts(window(), diffsId);
    const auto childLine = lineOf(byNameLines, childName);
    const auto libraryLine = lineOf(byNameLines, libraryName);
    ASSERT_TRUE(childLine) << "no line for the child program";
    ASSERT_TRUE(libraryLine) << "no line for its library";
    EXPECT_NE(childLine->find("\t1  \t"), std::string::npos) << *childLine;
    EXPECT_TRUE(childLine->ends_with("\t???\t" + childPath.string())) << *childLine;
    EXPECT_TRUE(libraryLine->ends_with("\tso\t" + libraryPath.string())) << *libraryLine;

    // What the child shares with others (the C library) is no new module...
    MODULEENTRY libc{};
    libc.dwSize = sizeof libc;
    ASSERT_NE(ModuleFindName(&libc, libcName->c_str()), 0);
    EXPECT_EQ(libc.szExePath, libcPath);
    EXPECT_FALSE(lineOf(byNameLines, *libcName));

    // ...it shows under "by count", when its count changed between the snapshots,
    // and the child's own modules do not.
    SendDlgItemMessage(window(), diffsId, LB_RESETCONTENT, 0, 0);
    byName = 0;
    byCount = 1;
    ListDifferences(window(), diffsId, beforeId, afterId);
    const std::vector<std::string> byCountLines = listTexts(window(), diffsId);
    EXPECT_FALSE(lineOf(byCountLines, childName));
    EXPECT_FALSE(lineOf(byCountLines, libraryName));
    const bool libcChanged = countIn(window(), beforeId, *libcName) != countIn(window(), afterId, *libcName);
    EXPECT_EQ(lineOf(byCountLines, *libcName).has_value(), libcChanged);
    for (const std::string &line : byCountLines) {
        const std::string name = line.substr(0, line.find('\t'));
        EXPECT_TRUE(countIn(window(), beforeId, name)) << line;
    }
}

// The modules of this test's folder, by path: name and handle, as the
// module list gives them now.
std::map<std::string, std::pair<std::string, WORD>> ownModules(const fs::path &folder) {
    std::map<std::string, std::pair<std::string, WORD>> found;
    MODULEENTRY entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = ModuleFirst(&entry); more; more = ModuleNext(&entry)) {
        const std::string path = entry.szExePath;
        if (path.rfind(folder.string() + "/", 0) == 0) found[path] = {entry.szModule, entry.hModule};
    }
    return found;
}

// The lines whose path lies in `folder`, by path.
std::map<std::string, std::string> linesIn(const std::vector<std::string> &lines, const fs::path &folder) {
    std::map<std::string, std::string> found;
    for (const std::string &line : lines) {
        const std::size_t path = line.rfind('\t');
        if (line.compare(path + 1, folder.string().size() + 1, folder.string() + "/") == 0)
            found[line.substr(path + 1)] = line;
    }
    return found;
}

// A package upgrade while a program runs: the library it loaded is renamed
// over by a new copy, which a program started after loads.  The new copy is
// the new module; the old one, still mapped, is the module of the first
// record, now marked deleted, and no new line.
TEST_F(RealSystem, AfterAnUpgradeTheNewCopyOfALoadedLibraryIsNew) {
    ProbeChild old({libraryPath.string()}, copiedChild);
    ASSERT_TRUE(old.loaded());
    FillModuleList(window(), beforeId);
    const fs::path staged = folder / ("." + libraryName + ".new");
    fs::copy_file(testing_support::probeLibrary(), staged);
    fs::rename(staged, libraryPath);
    ProbeChild upgraded({libraryPath.string()}, copiedChild);
    ASSERT_TRUE(upgraded.loaded());
    FillModuleList(window(), afterId);

    byName = 1;
    byCount = 0;
    ListDifferences(window(), diffsId, beforeId, afterId);
    const auto lines = linesIn(listTexts(window(), diffsId), folder);
    std::string seen;
    for (const auto &[path, line] : lines) seen += line + "\n";
    SCOPED_TRACE(seen);
    ASSERT_EQ(lines.count(libraryPath.string()), 1u);
    EXPECT_NE(lines.at(libraryPath.string()).rfind(libraryName + "\t", 0), 0u) << "the new copy takes a name of its own";
    EXPECT_TRUE(lines.at(libraryPath.string()).ends_with("\tso\t" + libraryPath.string()));
    EXPECT_EQ(lines.count(libraryPath.string() + " (deleted)"), 0u);
    const auto modules = ownModules(folder);
    ASSERT_EQ(modules.count(libraryPath.string() + " (deleted)"), 1u);
    EXPECT_EQ(modules.at(libraryPath.string() + " (deleted)").first, libraryName);
}


// Copies of one library under names that are alike in their first nine
// bytes, and under one name in two folders: one child loads some before the
// first record, another the rest after it.
TEST_F(RealSystem, FilesWhoseNamesCollideAreEachTheirOwnModule) {
    const std::string stem = "tq" + testing_support::processTag();  // 7 bytes
    const auto copy = [&](const fs::path &to) {
        fs::create_directories(to.parent_path());
        fs::copy_file(testing_support::probeLibrary(), to, fs::copy_options::overwrite_existing);
        return to.string();
    };
    const std::string alpha = copy(folder / (stem + "xxalpha.so")), beta = copy(folder / (stem + "xxbeta.so")),
                      gamma = copy(folder / (stem + "xxgamma.so.1")), first = copy(folder / "one" / (stem + "d.so")),
                      second = copy(folder / "two" / (stem + "d.so"));

    ProbeChild early({alpha, first}, copiedChild);
    ASSERT_TRUE(early.loaded());
    FillModuleList(window(), beforeId);
    ProbeChild late({beta, gamma, second}, copiedChild);
    ASSERT_TRUE(late.loaded());
    FillModuleList(window(), afterId);
    const auto modules = ownModules(folder);

    // By name: exactly the files the late child brought, each once, with
    // its own path and handle.
    byName = 1;
    byCount = 0;
    ListDifferences(window(), diffsId, beforeId, afterId);
    const auto byNameLines = linesIn(listTexts(window(), diffsId), folder);
    std::vector<std::string> paths;
    for (const auto &[path, line] : byNameLines) paths.push_back(path);
    EXPECT_EQ(paths, (std::vector<std::string>{beta, gamma, second})) << "new files listed by name";
    std::set<std::string> names, handles;
    for (const auto &[path, line] : byNameLines) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(modules.count(path));
        const auto &[name, handle] = modules.at(path);
        // The handle as the line writes it, a signed word.
        char handleText[16];
        std::snprintf(handleText, sizeof handleText, "%08d", int{static_cast<short>(handle)});
        EXPECT_EQ(line.substr(0, line.find('\t')), name);
        EXPECT_NE(line.find(std::string("\t") + handleText + "\t"), std::string::npos);
        EXPECT_TRUE(names.insert(name).second);
        EXPECT_TRUE(handles.insert(handleText).second);
    }

    // By count: each file is compared with itself, so the early child's
    // files, which still count 1, give no line, and the program both
    // children run does.
    SendDlgItemMessage(window(), diffsId, LB_RESETCONTENT, 0, 0);
    byName = 0;
    byCount = 1;
    ListDifferences(window(), diffsId, beforeId, afterId);
    const std::vector<std::string> byCountLines = listTexts(window(), diffsId);
    const auto ownByCount = linesIn(byCountLines, folder);
    EXPECT_EQ(ownByCount.size(), 1u);
    ASSERT_TRUE(ownByCount.count(childPath.string()));
    EXPECT_NE(ownByCount.at(childPath.string()).find("\t2  \t"), std::string::npos);

    // Names and handles stay as they were across a new first record.
    FillModuleList(window(), beforeId);
    EXPECT_EQ(ownModules(folder), modules);
}

}  // namespace
