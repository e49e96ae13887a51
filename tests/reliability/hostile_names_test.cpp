// Libraries with hostile file names, loaded for real by a child process:
// both /proc readers list each within MODULEENTRY's bounds without touching
// any other entry, and the program writes each its own difference line.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "compare.h"
#include "hostile_files.h"
#include "host_window.h"
#include "toolhelp/module_source.h"
#include "toolhelp/proc_scanner.h"

namespace {

namespace th = platform::toolhelp;
using reliability::HostileFile;
using reliability::HostileFiles;
using testing_support::ProbeChild;

constexpr int beforeId = 103, afterId = 104, diffsId = 105;

std::vector<th::ModuleRecord> scanOf(pid_t pid, th::MapsReader reader) {
    th::ProcScanOptions options;
    options.reader = reader;
    options.pids = {pid};
    auto records = th::ProcScanner(options).scan();
    return records ? *records : std::vector<th::ModuleRecord>{};
}

const th::ModuleRecord *withPath(const std::vector<th::ModuleRecord> &records, const std::string &path) {
    const auto it = std::find_if(records.begin(), records.end(), [&](const th::ModuleRecord &r) { return r.path == path; });
    return it == records.end() ? nullptr : &*it;
}

// What a scan must list for `file`, with the handle that scan gave it.
th::ModuleRecord expectedIn(const std::vector<th::ModuleRecord> &records, const HostileFile &file) {
    th::ModuleRecord expected = file.expected;
    if (const th::ModuleRecord *found = withPath(records, expected.path)) expected.handle = found->handle;
    return expected;
}

class HostileNames : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(files.valid()) << "could not make the hostile files";
        ASSERT_TRUE(plain.loaded());
        ASSERT_TRUE(hostile.loaded()) << "the child could not load every hostile file";
    }

    HostileFiles files{testing_support::probeLibrary()};
    ProbeChild plain{{}};
    ProbeChild hostile{files.paths()};
};

TEST_F(HostileNames, EachReaderListsEveryFileWithinItsFieldsAndLeavesTheOthersAlone) {
    for (th::MapsReader reader : {th::MapsReader::Text, th::MapsReader::Query, th::MapsReader::Automatic}) {
        SCOPED_TRACE(reader == th::MapsReader::Text ? "text reader" : reader == th::MapsReader::Query ? "query reader" : "automatic");
        const std::vector<th::ModuleRecord> base = scanOf(plain.pid(), reader);
        const std::vector<th::ModuleRecord> seen = scanOf(hostile.pid(), reader);
        ASSERT_FALSE(base.empty());
        for (const HostileFile &file : files.files()) {
            SCOPED_TRACE(file.label);
            const th::ModuleRecord *found = withPath(seen, file.expected.path);
            ASSERT_NE(found, nullptr) << "not listed, or its path was cut wrongly";
            EXPECT_EQ(*found, expectedIn(seen, file));
            EXPECT_TRUE(found->handle >= 1 && found->handle <= 0x7FFF) << found->handle;
        }
        // What the child shares with a plain one is listed as it is there.
        // Not its handle: a handle asked for by a hostile file (from its
        // inode, new each run) may take the one a shared file asks for.
        const auto sameButHandle = [](const th::ModuleRecord &a, const th::ModuleRecord &b) {
            return a.name == b.name && a.usage == b.usage && a.path == b.path;
        };
        for (const th::ModuleRecord &shared : base)
            EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                                    [&](const th::ModuleRecord &r) { return sameButHandle(r, shared); }))
                << shared.name << " " << shared.path;
        EXPECT_EQ(seen.size(), base.size() + files.files().size());
    }
}

// The module list of one process, as if it were the whole system's.
class OneProcess : public th::ModuleSource {
public:
    explicit OneProcess(pid_t pid) : pid_(pid) {}
    std::shared_ptr<const th::ModuleSnapshot> scan() override {
        return std::make_shared<th::ModuleSnapshot>(scanOf(pid_, th::MapsReader::Automatic));
    }

private:
    pid_t pid_;
};

// The longest line the program can write: the name, type and path with
// each byte escaped, the count, the handle and four tabs.
constexpr LRESULT longestLine = 2 * 9 + 5 + 8 + 2 * 3 + 2 * 255 + 4;

std::vector<std::string> texts(HWND window, int listId) {
    std::vector<std::string> result;
    const LRESULT count = SendDlgItemMessage(window, listId, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char buffer[longestLine + 100];
        std::fill(std::begin(buffer), std::end(buffer), '\x7F');
        const LRESULT length =
            SendDlgItemMessage(window, listId, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        EXPECT_LE(length, longestLine) << "a line longer than the program's buffer";
        result.emplace_back(buffer, static_cast<std::size_t>(std::max<LRESULT>(length, 0)));
    }
    return result;
}

// A field as a column of the line: a tab or a backslash in it escaped.
std::string column(const std::string &text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\t' || c == '\\') escaped += '\\';
        escaped += c == '\t' ? 't' : c;
    }
    return escaped;
}

// The line the program writes for a module: name, count, handle as a signed
// word, type and path, tab-separated, each a column.  The type comes from
// the path as the entry holds it: "so", or "???" where the cut took the
// extension away.
std::string lineFor(const th::ModuleRecord &r) {
    const bool extension = r.path.size() > 3 && r.path.compare(r.path.size() - 3, 3, ".so") == 0;
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "\t%-3u\t%08d\t", unsigned{r.usage}, int{static_cast<short>(r.handle)});
    return column(r.name) + numbers + (extension ? "so" : "???") + "\t" + column(r.path);
}

TEST_F(HostileNames, TheProgramWritesEachItsOwnWholeLine) {
    testing_support::HostWindow host;
    for (int id : {beforeId, afterId, diffsId}) host.addListBox(id);
    {
        th::ScopedModuleSource before(std::make_unique<OneProcess>(plain.pid()));
        FillModuleList(host.handle(), beforeId);
    }
    th::ScopedModuleSource after(std::make_unique<OneProcess>(hostile.pid()));
    FillModuleList(host.handle(), afterId);
    ListDifferences(host.handle(), diffsId, beforeId, afterId);

    const std::vector<th::ModuleRecord> seen = scanOf(hostile.pid(), th::MapsReader::Automatic);
    std::vector<std::string> expected;
    for (const HostileFile &file : files.files()) expected.push_back(lineFor(expectedIn(seen, file)));
    std::vector<std::string> lines = texts(host.handle(), diffsId);
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
}

}  // namespace
