// The /proc reader on this host, with child processes the test controls.

#include <toolhelp.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "headless_system.h"
#include "proc_view.h"
#include "record_printer.h"
#include "temp_tree.h"
#include "toolhelp/maps_line.h"
#include "toolhelp/module_rules.h"
#include "toolhelp/open_maps_files.h"
#include "support/text.h"
#include "toolhelp/proc_scanner.h"

namespace {

using platform::compareNoCase;
using platform::toolhelp::MapsReader;
using platform::toolhelp::ModuleRecord;
using platform::toolhelp::ProcScanner;
using platform::toolhelp::ProcScanOptions;
using testing_support::ProbeChild;

// A copy of the probe library under a name the kernel must escape (the
// newline), with a blank, a literal backslash-digits sequence it leaves
// alone, and a 3-byte character across the 9-byte name cut.  A private copy
// also keeps parallel tests from sharing one file.
class ProbeLibrary {
public:
    ProbeLibrary() {
        if (!tree.valid()) return;
        path = (tree.root() / "tvprobe\xE2\x82\xAC\n x\\101.so").string();
        std::error_code error;
        std::filesystem::copy_file(testing_support::probeLibrary(), path, error);
        if (error) path.clear();
    }

    std::optional<ModuleRecord> find(const std::vector<ModuleRecord> &records) const {
        const auto it = std::find_if(records.begin(), records.end(),
                                     [&](const ModuleRecord &r) { return r.path == path; });
        if (it == records.end()) return std::nullopt;
        return *it;
    }

    TempTree tree;
    std::string path;
};

std::vector<ModuleRecord> scanOrFail(ProcScanner &scanner) {
    auto records = scanner.scan();
    EXPECT_TRUE(records.ok()) << records.reason();
    return records.ok() ? std::move(*records) : std::vector<ModuleRecord>{};
}

// Whether `pid`'s memory maps `path` with execute permission, as its maps
// text shows it now.
bool mapsExecutable(pid_t pid, const std::string &path) {
    std::ifstream lines("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(lines, line);) {
        const auto parsed = platform::toolhelp::parseMapsLine(line);
        if (parsed && parsed->executable && parsed->path == path) return true;
    }
    return false;
}

// Each record on a line of its own, for a failure's message.
std::string described(const std::vector<ModuleRecord> &records) {
    std::string text;
    for (const ModuleRecord &r : records) text += "\n  " + ::testing::PrintToString(r);
    return text;
}

bool listed(const std::vector<ModuleRecord> &records, const std::string &path) {
    return std::any_of(records.begin(), records.end(), [&](const ModuleRecord &r) { return r.path == path; });
}

bool queryReaderWorks() {
    ProcScanner probe({"/proc", MapsReader::Query, {::getpid()}});
    return probe.scan().ok();
}

class LiveProc : public ::testing::TestWithParam<MapsReader> {
protected:
    void SetUp() override {
        ASSERT_FALSE(library.path.empty()) << "could not copy the probe library";
        if (GetParam() == MapsReader::Query && !queryReaderWorks())
            GTEST_SKIP() << "this kernel has no PROCMAP_QUERY ioctl";
    }

    ProbeLibrary library;
};

TEST_P(LiveProc, LibraryCountsTheChildrenThatLoadIt) {
    ProcView view;
    ASSERT_TRUE(view.valid());
    view.add(::getpid());
    ProcScanner scanner({view.root(), GetParam(), {}});
    EXPECT_FALSE(library.find(scanOrFail(scanner))) << "nothing has loaded the library yet";

    ProbeChild first({library.path});
    ASSERT_TRUE(first.loaded());
    view.add(first.pid());
    auto found = library.find(scanOrFail(scanner));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->usage, 1);
    EXPECT_EQ(found->name, "tvprobe");
    const std::uint16_t handle = found->handle;
    EXPECT_GE(handle, 1);
    EXPECT_LE(handle, 0x7FFF);
    EXPECT_EQ(scanner.reader(), GetParam());

    ProbeChild second({library.path});
    ASSERT_TRUE(second.loaded());
    view.add(second.pid());
    found = library.find(scanOrFail(scanner));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->usage, 2);
    EXPECT_EQ(found->handle, handle) << "a file keeps its handle from scan to scan";

    first.stop();
    found = library.find(scanOrFail(scanner));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->usage, 1);

    second.stop();
    EXPECT_FALSE(library.find(scanOrFail(scanner)));
}

// One process mapping one file under two hard links counts once, under the
// least of the two paths, whichever of them its map shows first.
TEST_P(LiveProc, AFileOneProcessMapsUnderTwoLinksHasTheLeastPath) {
    const std::filesystem::path folder = library.tree.root() / "hl";
    std::filesystem::create_directory(folder);
    const std::string least = (folder / "liblinka.so").string(), other = (folder / "liblinkb.so").string();
    std::filesystem::copy_file(testing_support::probeLibrary(), least);
    std::filesystem::create_hard_link(least, other);
    for (const auto &order : {std::vector<std::string>{"--map", least, other}, {"--map", other, least}}) {
        SCOPED_TRACE("mapped " + order[1] + " first");
        ProbeChild child(order);
        ASSERT_TRUE(child.loaded());
        ProcScanner scanner({"/proc", GetParam(), {child.pid()}});
        const auto records = scanOrFail(scanner);
        const auto it = std::find_if(records.begin(), records.end(),
                                     [&](const ModuleRecord &r) { return r.path == least || r.path == other; });
        ASSERT_NE(it, records.end()) << testing::PrintToString(records);
        EXPECT_EQ(it->path, least);
        EXPECT_EQ(it->usage, 1);
    }
}

// The path of the first file whose name begins with `name` that `pid` maps
// executable, read from its maps apart from the scanner.
std::string mappedPath(pid_t pid, const std::string &name) {
    std::ifstream lines("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(lines, line);) {
        const auto parsed = platform::toolhelp::parseMapsLine(line);
        if (parsed && parsed->executable && parsed->path.find("/" + name) != std::string_view::npos)
            return std::string(parsed->path);
    }
    return {};
}

const std::string kElsewhere = " (in another mount namespace)";

// Files that are not what their paths say where the program runs never take
// the names of those that are, however many processes map them: a file
// bound over a real library's path in a mount namespace of its own, a file
// of a folder that only that namespace has, and a memory file named like
// the real libc.  Their paths show the mark; the real ones stay plain.
TEST_P(LiveProc, FilesThatAreNotWhatTheirPathsSayNeverTakeTheRealNames) {
    namespace fs = std::filesystem;
    const fs::path root = library.tree.root();
    for (const char *folder : {"lib", "alt", "only", "empty", "share", "b0"}) fs::create_directory(root / folder);
    const std::string real = (root / "lib/libzqns.so").string(), bound = (root / "alt/libzqns.so").string();
    fs::copy_file(testing_support::probeLibrary(), real);
    fs::copy_file(testing_support::probeLibrary(), bound);
    const std::string boundOverLibz = (root / "alt/libzqimp.so").string();
    fs::copy_file(testing_support::probeLibrary(), boundOverLibz);
    fs::copy_file(testing_support::probeLibrary(), root / "only/libzqonly.so");
    const std::string only = (root / "empty/libzqonly.so").string();  // in the namespace alone

    ProbeChild zlib({"libz.so.1"});
    ASSERT_TRUE(zlib.loaded()) << "this host has no libz.so.1";
    const std::string libz = mappedPath(zlib.pid(), "libz.so.1");
    const std::string libc = mappedPath(::getpid(), "libc.so.6");
    ASSERT_FALSE(libz.empty());
    ASSERT_FALSE(libc.empty());

    std::vector<std::unique_ptr<ProbeChild>> holders;
    const auto hold = [&](const std::vector<std::string> &how) {
        holders.push_back(std::make_unique<ProbeChild>(how));
        return holders.back()->status();
    };
    ASSERT_EQ(hold({"--map", real}), 'R');
    for (int i = 0; i < 2; ++i) {
        const char status = hold({"--bind", bound, real, "--map", real});
        if (status == 'N') GTEST_SKIP() << "neither a mount namespace nor a user namespace may be made here";
        ASSERT_EQ(status, 'R');
        ASSERT_EQ(hold({"--bind", (root / "only").string(), (root / "empty").string(), "--map", only}), 'R');
        ASSERT_EQ(hold({"--bind", boundOverLibz, libz, "--map", libz}), 'R');
        ASSERT_EQ(hold({"--memfd", "x/../.." + libc, testing_support::probeLibrary()}), 'R');
    }
    ASSERT_FALSE(fs::exists(only));
    // One file, shown by a namespace that binds its folder elsewhere under
    // a path that sorts first: the path that names it here is shown.
    const std::string shared = (root / "share/libzqsh.so").string(), sharedThere = (root / "b0/libzqsh.so").string();
    fs::copy_file(testing_support::probeLibrary(), shared);
    ASSERT_EQ(hold({"--bind", (root / "share").string(), (root / "b0").string(), "--map", sharedThere}), 'R');
    ASSERT_EQ(hold({"--map", shared}), 'R');

    std::vector<int> pids{::getpid(), zlib.pid()};
    for (const auto &holder : holders) pids.push_back(holder->pid());
    ProcScanner scanner({"/proc", GetParam(), pids});
    const auto records = scanOrFail(scanner);
    const auto named = [&](const std::string &path) {
        std::multiset<std::string> names;
        for (const ModuleRecord &r : records)
            if (r.path == path) names.insert(r.name);
        return names;
    };
    std::string seen;
    for (const ModuleRecord &r : records) seen += r.name + " " + std::to_string(r.usage) + " " + r.path + "\n";
    SCOPED_TRACE(seen);
    EXPECT_EQ(named(real), std::multiset<std::string>{"libzqns"});
    EXPECT_EQ(named(real + kElsewhere), std::multiset<std::string>{"libzqns~1"});
    EXPECT_EQ(named(only + kElsewhere), std::multiset<std::string>{"libzqonly"});
    EXPECT_EQ(named(shared), std::multiset<std::string>{"libzqsh"});
    EXPECT_EQ(named(libz), std::multiset<std::string>{"libz"});
    EXPECT_EQ(named(libz + kElsewhere), std::multiset<std::string>{"libz~1"});
    EXPECT_EQ(named(libc), std::multiset<std::string>{"libc"});
    EXPECT_EQ(named("/memfd:x/../.." + libc + " (deleted)"), (std::multiset<std::string>{"libc~1", "libc~2"}));
}

// What a package upgrade leaves: a library renamed over while a process
// maps it.  The old file lists on under its name and handle, marked
// deleted; the new one, loaded by a process started after, is a module of
// its own, named as new.
TEST_P(LiveProc, ALibraryRenamedOverWhileMappedListsAsTwoModules) {
    namespace fs = std::filesystem;
    const fs::path folder = library.tree.root() / "up";
    fs::create_directory(folder);
    const std::string path = (folder / "libqzup.so.1").string(), staged = (folder / ".libqzup.so.1.new").string();
    fs::copy_file(testing_support::probeLibrary(), path);
    ProcView view;
    ASSERT_TRUE(view.valid());
    ProcScanOptions options{view.root(), GetParam(), {}};
    options.lookUpPaths = platform::toolhelp::PathLookups::On;
    ProcScanner scanner(options);

    ProbeChild old({path});
    ASSERT_TRUE(old.loaded());
    view.add(old.pid());
    const auto find = [](const std::vector<ModuleRecord> &records, const std::string &shown) {
        const auto it = std::find_if(records.begin(), records.end(), [&](const ModuleRecord &r) { return r.path == shown; });
        return it == records.end() ? std::optional<ModuleRecord>() : *it;
    };
    const auto before = find(scanOrFail(scanner), path);
    ASSERT_TRUE(before);
    EXPECT_EQ(before->name, "libqzup");

    fs::copy_file(testing_support::probeLibrary(), staged);
    fs::rename(staged, path);
    ProbeChild upgraded({path});
    ASSERT_TRUE(upgraded.loaded());
    view.add(upgraded.pid());
    const auto after = scanOrFail(scanner);
    SCOPED_TRACE(testing::PrintToString(after));
    const auto gone = find(after, path + " (deleted)"), fresh = find(after, path);
    ASSERT_TRUE(gone);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(gone->name, before->name);
    EXPECT_EQ(gone->handle, before->handle);
    EXPECT_EQ(gone->usage, 1);
    EXPECT_EQ(fresh->name, "libqzup~1");
    EXPECT_EQ(fresh->usage, 1);
}

INSTANTIATE_TEST_SUITE_P(Readers, LiveProc, ::testing::Values(MapsReader::Text, MapsReader::Query),
                         [](const ::testing::TestParamInfo<MapsReader> &row) {
                             return row.param == MapsReader::Text ? "Text" : "Query";
                         });

class ReadersAgree : public ::testing::Test {
protected:
    void SetUp() override {
        if (!queryReaderWorks()) GTEST_SKIP() << "this kernel has no PROCMAP_QUERY ioctl";
    }
};

TEST_F(ReadersAgree, OnProcessesThatHoldStill) {
    ProbeLibrary library;
    ASSERT_FALSE(library.path.empty());
    ProbeChild a({library.path}), b({library.path});
    ASSERT_TRUE(a.loaded() && b.loaded());
    const std::vector<int> pids = {a.pid(), b.pid(), ::getpid()};
    ProcScanner text({"/proc", MapsReader::Text, pids}), query({"/proc", MapsReader::Query, pids});
    const auto byText = scanOrFail(text), byQuery = scanOrFail(query);
    EXPECT_EQ(byText, byQuery);
    const auto found = library.find(byQuery);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->usage, 2);
}

// The shape of a busy machine: copies of one library (files of their own,
// alike in every byte) mapped by every child, by some and by one alone.
// Both readers must see the same modules with the same counts.
TEST_F(ReadersAgree, OnCopiesSharedByAllSomeAndOne) {
    TempTree tree;
    ASSERT_TRUE(tree.valid());
    struct Copy {
        std::string name;
        std::vector<int> children;  // which of the four map it
    };
    const std::vector<Copy> copies = {
        {"tvall", {0, 1, 2, 3}}, {"tvsome", {1, 2}}, {"tvone0", {0}}, {"tvone3", {3}}};
    std::vector<std::vector<std::string>> loads(4);
    for (const Copy &copy : copies) {
        const auto path = (tree.root() / (copy.name + ".so")).string();
        std::error_code error;
        ASSERT_TRUE(std::filesystem::copy_file(testing_support::probeLibrary(), path, error)) << error.message();
        for (const int child : copy.children) loads[static_cast<std::size_t>(child)].push_back(path);
    }
    std::vector<std::unique_ptr<ProbeChild>> children;
    std::vector<int> pids;
    for (const auto &libraries : loads) {
        children.push_back(std::make_unique<ProbeChild>(libraries));
        ASSERT_TRUE(children.back()->loaded());
        pids.push_back(children.back()->pid());
    }

    ProcScanner text({"/proc", MapsReader::Text, pids}), query({"/proc", MapsReader::Query, pids});
    const auto byText = scanOrFail(text), byQuery = scanOrFail(query);
    EXPECT_EQ(byText, byQuery) << listDifference(byText, byQuery);
    for (const Copy &copy : copies) {
        SCOPED_TRACE(copy.name);
        const auto it = std::find_if(byQuery.begin(), byQuery.end(),
                                     [&](const ModuleRecord &r) { return r.name == copy.name; });
        ASSERT_NE(it, byQuery.end());
        EXPECT_EQ(it->usage, copy.children.size());
    }
}

// Real libraries of this machine, loaded by the test's own children beside
// copies of the probe library whose names print alike in the maps text (a
// newline, a literal "\012", one of each): both readers list the same
// modules, each file under its own path.
TEST_F(ReadersAgree, OnRealLibrariesAndNamesWhoseTextIsAmbiguous) {
    TempTree tree;
    ASSERT_TRUE(tree.valid());
    std::vector<std::string> ambiguous;
    for (const char *name : {"tvamb\nx\ny.so", "tvamb\\012x\\012y.so", "tvamb\\012x\ny.so"}) {
        ambiguous.push_back((tree.root() / name).string());
        std::error_code error;
        ASSERT_TRUE(std::filesystem::copy_file(testing_support::probeLibrary(), ambiguous.back(), error))
            << error.message();
    }
    // Sonames the test command's packages install, found as dlopen finds them.
    const std::vector<std::string> real = {"libQt6Widgets.so.6", "libncursesw.so.6", "libxcb.so.1"};
    ProbeChild loadsAll({real[0], real[1], real[2], ambiguous[0], ambiguous[1], ambiguous[2]});
    ProbeChild loadsSome({real[1], ambiguous[1]});
    ASSERT_TRUE(loadsAll.loaded() && loadsSome.loaded()) << "a child could not load every library";
    const std::vector<int> pids = {loadsAll.pid(), loadsSome.pid(), ::getpid()};
    ProcScanner text({"/proc", MapsReader::Text, pids}), query({"/proc", MapsReader::Query, pids});
    const auto byText = scanOrFail(text), byQuery = scanOrFail(query);
    EXPECT_EQ(byText, byQuery) << listDifference(byText, byQuery);
    EXPECT_GT(byText.size(), 20u) << "the real libraries bring their own";
    for (const std::string &path : ambiguous) {
        const auto it = std::find_if(byText.begin(), byText.end(), [&](const ModuleRecord &r) { return r.path == path; });
        ASSERT_NE(it, byText.end()) << path << " is not listed under its own path";
        EXPECT_EQ(it->usage, path == ambiguous[1] ? 2 : 1) << path;
    }
}

TEST(HostModuleList, EnumeratesThisProgramInNameOrder) {
    testing_support::HeadlessSystem system;
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    MODULEENTRY entry{};
    entry.dwSize = sizeof entry;
    std::vector<ModuleRecord> listed;
    for (BOOL more = ModuleFirst(&entry); more; more = ModuleNext(&entry))
        listed.push_back({entry.szModule, entry.hModule, entry.wcUsage, entry.szExePath});
    ASSERT_FALSE(listed.empty());
    for (std::size_t i = 1; i < listed.size(); ++i) {
        SCOPED_TRACE(listed[i].path);
        EXPECT_LT(compareNoCase(listed[i - 1].name, listed[i].name), 0) << "names sorted and unique";
        EXPECT_GE(listed[i].usage, 1);
    }
    // Handles stay within 1..0x7FFF, which print as positive numbers, while
    // that range has room: a first scan of at most that many files.
    std::set<std::uint16_t> handles;
    const bool roomForAll = listed.size() <= 0x7FFF;
    for (const ModuleRecord &r : listed) {
        EXPECT_GE(r.handle, 1);
        EXPECT_TRUE(r.handle <= 0x7FFF || !roomForAll) << r.handle << " of " << listed.size() << " modules";
        EXPECT_TRUE(handles.insert(r.handle).second) << "handle " << r.handle << " twice";
    }
    const auto me = std::find_if(listed.begin(), listed.end(),
                                 [&](const ModuleRecord &r) { return r.path == self.substr(0, 255); });
    ASSERT_NE(me, listed.end()) << self;

    MODULEENTRY found{};
    found.dwSize = sizeof found;
    ASSERT_EQ(ModuleFindName(&found, me->name.c_str()), me->handle);
    EXPECT_EQ(found.szExePath, me->path);
}

// The query reader keeps each process's maps file open for the next scan.
// A kept file still answers for the memory of its time: after exec the
// process is read afresh, and once it has gone its file is closed.
TEST(KeptMapsFiles, FollowTheProcessThroughExecAndCloseOnceItHasGone) {
    if (!queryReaderWorks()) GTEST_SKIP() << "this kernel has no PROCMAP_QUERY ioctl";
    if (platform::toolhelp::OpenMapsFiles().budget() == 0) GTEST_SKIP() << "the file limit leaves no room to keep files";
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    testing_support::ChildStart start;
    start.descriptors = {{input[0], STDIN_FILENO}};
    testing_support::ChildProcess child({"/bin/sh", "-c", "read line; exec /bin/sleep 60"}, start);
    ::close(input[0]);
    ASSERT_TRUE(child.started());
    const std::string exe = "/proc/" + std::to_string(child.pid()) + "/exe";
    const std::string mapsFile = "/proc/" + std::to_string(child.pid()) + "/maps";
    const auto maps = [&](const std::string &path) { return mapsExecutable(child.pid(), path); };
    // What the child runs once it runs `name` and its memory holds that
    // program: exec points exe at the new file before the old memory has
    // gone and the new image is mapped.
    const auto program = [&](const std::string &name) {
        for (int i = 0; i < 6000; ++i) {
            std::error_code error;
            const auto path = std::filesystem::read_symlink(exe, error);
            if (!error && path.filename().string().find(name) != std::string::npos && maps(path.string()))
                return path.string();
            ::usleep(10'000);
        }
        std::error_code error;
        ADD_FAILURE() << "the child never ran " << name << " with its image mapped; exe: "
                      << std::filesystem::read_symlink(exe, error).string();
        return std::string();
    };
    const auto keptFiles = [&] {
        int count = 0;
        for (const auto &fd : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            count += std::filesystem::read_symlink(fd.path(), error) == mapsFile;
        }
        return count;
    };
    const auto has = listed;

    const std::string shell = program("sh");
    ASSERT_FALSE(shell.empty());
    ProcScanner scanner({"/proc", MapsReader::Query, {child.pid()}});
    EXPECT_TRUE(has(scanOrFail(scanner), shell));
    EXPECT_EQ(keptFiles(), 1);

    ASSERT_EQ(::write(input[1], "\n", 1), 1);
    const std::string sleep = program("sleep");
    ASSERT_FALSE(sleep.empty());
    const auto afterExec = scanOrFail(scanner);
    EXPECT_TRUE(has(afterExec, sleep)) << "read afresh after exec";
    EXPECT_FALSE(has(afterExec, shell));
    EXPECT_EQ(keptFiles(), 1);

    child.kill();
    EXPECT_TRUE(scanOrFail(scanner).empty());
    EXPECT_EQ(keptFiles(), 0) << "closed once its process has gone";
    ::close(input[1]);
}

// A child of vfork() (posix_spawn, Python's subprocess) runs in its
// parent's memory until it calls exec, and a maps file opened for it then
// is bound to that memory, which lives on with the parent.  Once the child
// has called exec, the scan reads the program it became, not its parent's
// libraries.
TEST(KeptMapsFiles, AVforkChildIsReadAsTheProgramItBecameNotAsItsParent) {
    if (!queryReaderWorks()) GTEST_SKIP() << "this kernel has no PROCMAP_QUERY ioctl";
    if (platform::toolhelp::OpenMapsFiles().budget() == 0) GTEST_SKIP() << "the file limit leaves no room to keep files";
    const ProbeLibrary library;
    ASSERT_FALSE(library.path.empty()) << "could not copy the probe library";
    // The program the child becomes, under a path of the test's own.
    const std::string program = (library.tree.root() / "tvspawned").string();
    std::error_code copied;
    std::filesystem::copy_file(testing_support::probeChildProgram(), program, copied);
    ASSERT_FALSE(copied) << copied.message();
    std::filesystem::permissions(program, std::filesystem::perms::owner_exec, std::filesystem::perm_options::add);

    int input[2], output[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    testing_support::ChildStart start;
    start.descriptors = {{input[0], STDIN_FILENO}, {output[1], STDOUT_FILENO}};
    testing_support::ChildProcess parent(
        {testing_support::probeChildProgram(), "--vfork-exec", library.path, program}, start);
    ::close(input[0]);
    ::close(output[1]);
    ASSERT_TRUE(parent.started());
    // The child's pid, once it has written it and waits for its byte.
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (said.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd ready{output[0], POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        char chunk[32];
        const ssize_t got = ::read(output[0], chunk, sizeof chunk);
        if (got <= 0) break;
        said.append(chunk, static_cast<std::size_t>(got));
    }
    ASSERT_NE(said.find('\n'), std::string::npos) << "the child said " << ::testing::PrintToString(said);
    const pid_t child = std::stoi(said);

    ProcScanner scanner({"/proc", MapsReader::Query, {parent.pid(), child}});
    const auto shared = scanOrFail(scanner);
    const auto before = library.find(shared);
    ASSERT_TRUE(before) << described(shared);
    EXPECT_EQ(before->usage, 2) << "parent and child in one memory";

    ASSERT_EQ(::write(input[1], "x", 1), 1);
    bool ran = false;
    for (int i = 0; i < 6000 && !(ran = mapsExecutable(child, program)); ++i) ::usleep(10'000);
    ASSERT_TRUE(ran) << "the child never had " << program << " mapped";
    const auto after = scanOrFail(scanner);
    const auto found = library.find(after);
    ASSERT_TRUE(found) << described(after);
    EXPECT_EQ(found->usage, 1) << "the parent alone:" << described(after);
    EXPECT_TRUE(listed(after, program)) << "the program the child became:" << described(after);

    ::close(input[1]);
    EXPECT_TRUE(parent.waitFor(std::chrono::seconds(60))) << "the parent ends once its input closes";
    ::close(output[0]);
}

}  // namespace
