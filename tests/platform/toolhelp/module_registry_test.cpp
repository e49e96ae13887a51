// One name and one handle per file, kept from scan to scan.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "record_printer.h"
#include "support/text.h"
#include "toolhelp/module_registry.h"

namespace {

using platform::compareNoCase;
using platform::toolhelp::FileId;
using platform::toolhelp::kMaxModules;
using platform::toolhelp::ModuleRecord;
using platform::toolhelp::ModuleRegistry;
using platform::toolhelp::preferredHandle;
using platform::toolhelp::ScannedFile;

using platform::toolhelp::PathLookup;
using platform::toolhelp::PathQuestion;

// Every path names its file here but those of the files whose inodes are
// in `elsewhere`: another namespace's, or removed.  Counts the questions.
class PathsHere final : public PathLookup {
public:
    std::set<std::uint64_t> elsewhere;
    std::set<std::string> elsewherePaths;  // of any file
    mutable std::vector<std::string> asked;
    void answer(std::span<PathQuestion> questions) const override {
        for (PathQuestion &q : questions) {
            q.names = !elsewhere.count(q.id.inode) && !elsewherePaths.count(std::string(q.path));
            asked.emplace_back(q.path);
        }
    }
};

// Files of a row, told apart by path: the same path is the same file.  A
// tag after '|' makes another file of the same path ("/l/libz.so|ns").
class Files {
public:
    FileId id(const std::string &file) {
        const auto [it, inserted] = inodes_.try_emplace(file, inodes_.size() + 1);
        return FileId{0x0801, it->second};
    }
    ScannedFile operator()(const std::string &file) { return ScannedFile{id(file), file.substr(0, file.find('|')), 1}; }
    std::vector<ScannedFile> scan(const std::vector<std::string> &paths) {
        std::vector<ScannedFile> files;
        for (const std::string &path : paths) files.push_back((*this)(path));
        return files;
    }

private:
    // Entries are not removed, which keeps size + 1 a fresh number and lets a file that skips a
    // scan come back as the same file.
    std::map<std::string, std::uint64_t> inodes_;
};

// Keyed by path because the records come sorted by name, and a row should not depend on that
// order.
std::map<std::string, std::string> namesByPath(const std::vector<ModuleRecord> &records) {
    std::map<std::string, std::string> names;
    for (const ModuleRecord &r : records) names[r.path] = r.name;
    return names;
}

TEST(ModuleRegistry, NamesEachFileOnce) {
    struct Row {
        const char *what;
        std::vector<std::vector<std::string>> scans;
        std::map<std::string, std::string> lastNames;  // path: name, in the last scan
        std::size_t capacity = kMaxModules;
        std::vector<std::string> elsewhere = {};  // files whose paths name no file here: looked up
        std::map<std::string, std::uint32_t> usage = {};  // of files, when not 1
        std::size_t leftOut = 0;                          // by the last scan
    };
    const std::string ns = " (in another mount namespace)";
    const std::string euro = "\xE2\x82\xAC";
    const std::vector<Row> rows = {
        {"a file seen first keeps its plain name; later ones take aliases, shortest stem first",
         {{"/l/libbrotlienc.so.1"}, {"/l/libbrotlicommon.so.1", "/l/libbrotlienc.so.1", "/l/libbrotlidec.so.1"}},
         {{"/l/libbrotlienc.so.1", "libbrotli"},
          {"/l/libbrotlidec.so.1", "libbrot~1"},
          {"/l/libbrotlicommon.so.1", "libbrot~2"}}},
        {"in one scan the shorter stem comes first, whatever the order of the scan",
         {{"/usr/lib/libbabeltrace-ctf.so.1", "/usr/lib/libbabeltrace.so.1"}},
         {{"/usr/lib/libbabeltrace.so.1", "libbabelt"}, {"/usr/lib/libbabeltrace-ctf.so.1", "libbabe~1"}}},
        {"stems of one length go by path, byte by byte",
         {{"/py/b/_json.so", "/py/B/_json.so", "/py/a/_json.so"}},
         {{"/py/B/_json.so", "_json"}, {"/py/a/_json.so", "_json~1"}, {"/py/b/_json.so", "_json~2"}}},
        {"names differing only in case are one name",
         {{"/b/libc.so", "/a/LIBC.so"}},
         {{"/a/LIBC.so", "LIBC"}, {"/b/libc.so", "libc~1"}}},
        {"alias numbers past 9 take another byte of the name",
         {{"/d00/x86_64-linux-gnu-ld", "/d01/x86_64-linux-gnu-ld", "/d02/x86_64-linux-gnu-ld",
           "/d03/x86_64-linux-gnu-ld", "/d04/x86_64-linux-gnu-ld", "/d05/x86_64-linux-gnu-ld",
           "/d06/x86_64-linux-gnu-ld", "/d07/x86_64-linux-gnu-ld", "/d08/x86_64-linux-gnu-ld",
           "/d09/x86_64-linux-gnu-ld", "/d10/x86_64-linux-gnu-ld"}},
         {{"/d00/x86_64-linux-gnu-ld", "x86_64-li"},
          {"/d01/x86_64-linux-gnu-ld", "x86_64-~1"},
          {"/d09/x86_64-linux-gnu-ld", "x86_64-~9"},
          {"/d10/x86_64-linux-gnu-ld", "x86_64~10"}}},
        {"the cut before ~N never splits a character",
         {{"/a/abcdef" + euro + ".so", "/b/abcdef" + euro + ".so"}},
         {{"/a/abcdef" + euro + ".so", "abcdef" + euro}, {"/b/abcdef" + euro + ".so", "abcdef~1"}}},
        {"a file named like an alias holds that name",
         {{"/c/libfoo~1.so"}, {"/a/libfoo.so", "/b/libfoo.so", "/c/libfoo~1.so"}},
         {{"/c/libfoo~1.so", "libfoo~1"}, {"/a/libfoo.so", "libfoo"}, {"/b/libfoo.so", "libfoo~2"}}},
        {"in one scan, every file that can have its own name has it before aliases are given",
         {{"/a/libfoo.so", "/b/libfoo.so", "/c/libfoo~1.so"}},
         {{"/c/libfoo~1.so", "libfoo~1"}, {"/a/libfoo.so", "libfoo"}, {"/b/libfoo.so", "libfoo~2"}}},
        {"a file that is what its path says keeps its name against another namespace's under that path",
         {{"/usr/lib/libz.so.1|bound over in a container", "/usr/lib/libz.so.1"}},
         {{"/usr/lib/libz.so.1", "libz"}, {"/usr/lib/libz.so.1" + ns, "libz~1"}},
         kMaxModules,
         {"/usr/lib/libz.so.1|bound over in a container"},
         {{"/usr/lib/libz.so.1|bound over in a container", 40}}},
        {"and against a memory file named like it",
         {{"/memfd:x/../../usr/lib/libc.so.6 (deleted)", "/usr/lib/libc.so.6"}},
         {{"/usr/lib/libc.so.6", "libc"}, {"/memfd:x/../../usr/lib/libc.so.6 (deleted)", "libc~1"}},
         kMaxModules,
         {"/memfd:x/../../usr/lib/libc.so.6 (deleted)"},
         {{"/memfd:x/../../usr/lib/libc.so.6 (deleted)", 9}}},
        {"and against a removed file, also without a lookup",
         {{"/a/libold.so (deleted)", "/b/libold.so"}},
         {{"/b/libold.so", "libold"}, {"/a/libold.so (deleted)", "libold~1"}}},
        {"among files of one standing and stem, the one more processes map comes first",
         {{"/a/libq.so", "/b/libq.so"}},
         {{"/b/libq.so", "libq"}, {"/a/libq.so", "libq~1"}},
         kMaxModules,
         {},
         {{"/b/libq.so", 3}}},
        {"a name of its own that ends like the kernel's mark is part of the name",
         {{"/d/gone (deleted)", "/e/gone (deleted)"}},
         {{"/e/gone (deleted)", "gone"}, {"/d/gone (deleted)", "gone (del"}},
         kMaxModules,
         {"/e/gone (deleted)"}},
        {"a name stays held while its file is away: across a reset, a newcomer gets the next alias",
         {{"/a/x.so", "/b/x.so"}, {"/b/x.so", "/c/x.so"}, {"/a/x.so", "/b/x.so", "/c/x.so"}},
         {{"/a/x.so", "x"}, {"/b/x.so", "x~1"}, {"/c/x.so", "x~2"}}},
        {"stemless files share the name '?' as aliases",
         {{"/o/...", "/p/..."}},
         {{"/o/...", "?"}, {"/p/...", "?~1"}}},
        {"when it must forget, the file not seen for the longest time goes; its name is never given again",
         {{"/a/x.so", "/b/x.so"}, {"/b/x.so"}, {"/b/x.so"}, {"/c/x.so"}, {"/b/x.so", "/c/x.so"}},
         {{"/b/x.so", "x~1"}, {"/c/x.so", "x~2"}},
         2},
        {"of the files it may forget, the one not seen for the longest time goes first",
         {{"/p/a.so", "/q/b.so", "/r/c.so"}, {"/q/b.so"}, {}, {"/s/d.so"}, {"/q/b.so", "/r/c.so", "/s/d.so"}},
         {{"/q/b.so", "b"}, {"/r/c.so", "c"}, {"/s/d.so", "d"}},
         3},
        {"a forgotten file seen again is new, under a name never given before",
         {{"/a/x.so"}, {"/c/q.so"}, {"/d/r.so"}, {"/a/x.so"}},
         {{"/a/x.so", "x~1"}},
         2},
        {"an alias a forgotten file had is not given again: a newcomer takes the next number",
         {{"/a/x.so", "/b/x.so"}, {"/a/x.so"}, {"/a/x.so"}, {"/a/x.so", "/c/x.so"}},
         {{"/a/x.so", "x"}, {"/c/x.so", "x~2"}},
         2},
        {"nor is a name a forgotten file had that looks like an alias",
         {{"/c/libfoo~1.so"}, {}, {}, {"/a/libfoo.so", "/b/libfoo.so"}},
         {{"/a/libfoo.so", "libfoo"}, {"/b/libfoo.so", "libfoo~2"}},
         2},
        {"a file back after scans away is kept in the scan that finds it: the other one away goes",
         {{"/a/a.so", "/b/b.so"}, {}, {}, {"/a/a.so", "/c/c.so"}},
         {{"/a/a.so", "a"}, {"/c/c.so", "c"}},
         2},
        {"neither this scan's files nor the last one's are forgotten: new files that do not fit are left out, last by stem",
         {{"/a/x.so", "/b/y.so"}, {"/c/z.so", "/d/w.so"}},
         {{"/d/w.so", "w"}},
         3,
         {},
         {},
         1},
        {"a scan of more files than the capacity lists the first by stem",
         {{"/m/b.so", "/m/c.so", "/m/a.so"}},
         {{"/m/a.so", "a"}, {"/m/b.so", "b"}},
         2,
         {},
         {},
         1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ModuleRegistry registry(row.capacity);
        Files files;
        PathsHere lookup;
        for (const std::string &file : row.elsewhere) lookup.elsewhere.insert(files.id(file).inode);
        std::vector<ModuleRecord> last;
        for (const auto &scan : row.scans) {
            std::vector<ScannedFile> found = files.scan(scan);
            for (std::size_t i = 0; i < found.size(); ++i)
                if (row.usage.count(scan[i])) found[i].usage = row.usage.at(scan[i]);
            last = registry.recordsFor(std::move(found), row.elsewhere.empty() ? nullptr : &lookup);
        }
        const auto names = namesByPath(last);
        EXPECT_EQ(last.size(), row.scans.back().size() - row.leftOut);
        EXPECT_EQ(registry.leftOut(), row.leftOut);
        for (const auto &[path, name] : row.lastNames) {
            SCOPED_TRACE(path);
            ASSERT_TRUE(names.count(path));
            EXPECT_EQ(names.at(path), name);
        }
    }
}

TEST(ModuleRegistry, RecordsComeSortedByNameWithTheirOwnCounts) {
    ModuleRegistry registry;
    Files files;
    std::vector<ScannedFile> scan =
        files.scan({"/z/libz.so", "/b/libc.so", "/a/LIBC.so", "/usr/\xC3\xA9t\xC3\xA9.so", "/q/_under", "/q/Zed"});
    // Index 1 is /b/libc.so and index 2 is /a/LIBC.so. The stems are equally long, so the path
    // puts LIBC first and it gets the plain name. The sorted list therefore has these two counts
    // the other way round.
    scan[1].usage = 7;
    scan[2].usage = 70000;  // past what a 16-bit count holds
    const auto records = registry.recordsFor(scan);
    std::vector<std::string> names;
    for (const ModuleRecord &r : records) names.push_back(r.name);
    // Letters fold to lower case, so '_' (0x5F) comes before them; bytes
    // from 0x80 on come after ASCII.
    EXPECT_EQ(names, (std::vector<std::string>{"_under", "LIBC", "libc~1", "libz", "Zed", "\xC3\xA9t\xC3\xA9"}));
    // The count stops at the largest 16-bit value. Plain truncation of 70000 would give 4464.
    EXPECT_EQ(records[1].usage, 0xFFFF);
    EXPECT_EQ(records[2].usage, 7);
}

// A file is known by its device and inode, which the file system gives to
// the next new file once the file is deleted.  The paths one file shows
// (removed, seen from another mount namespace, in another case) keep its
// name and handle; a path that asks for another name is another file, named
// afresh, while the name of the file that went stays held.
TEST(ModuleRegistry, AnInodeGivenToANewFileIsAModuleOfItsOwn) {
    const FileId reused{0x0801, 42};
    ModuleRegistry registry;
    const ModuleRecord old = registry.recordsFor({{reused, "/t/tvold.so", 1}}).at(0);
    EXPECT_EQ(old.name, "tvold");
    for (const char *path : {"/t/tvold.so (deleted)", "/ns/root/t/TVOLD.so", "/t/tvold.so.2"}) {
        SCOPED_TRACE(path);
        const ModuleRecord same = registry.recordsFor({{reused, path, 1}}).at(0);
        EXPECT_EQ(same.name, old.name);
        EXPECT_EQ(same.handle, old.handle);
    }
    const ModuleRecord fresh = registry.recordsFor({{reused, "/t/tvnew.so", 1}}).at(0);
    EXPECT_EQ(fresh.name, "tvnew");
    EXPECT_NE(fresh.handle, old.handle) << "the file that went holds its handle";
    const auto later = registry.recordsFor({{FileId{0x0801, 43}, "/u/tvold.so", 1}, {reused, "/t/tvnew.so", 1}});
    ASSERT_EQ(later.size(), 2u);
    EXPECT_EQ(later[0], fresh) << "the new file keeps its name and handle";
    EXPECT_EQ(later[1].name, "tvold~1") << "the name of the file that went stays held";
}

// A file that processes show under several paths (a folder bound into a
// container at another place) shows the least path that names it where the
// program runs; one that none names shows its least path, marked.  A path is
// looked up when the file is first seen under it, and the answer kept.
TEST(ModuleRegistry, APathThatNamesNoFileHereIsMarkedAndLookedUpOnce) {
    const std::string ns = " (in another mount namespace)";
    const FileId shared{0x0801, 7};
    struct Row {
        const char *what;
        std::set<std::string> elsewhere;
        std::string shown;
    };
    const std::vector<Row> rows = {
        {"the least names it", {}, "/a/ns/x.so"},
        {"the least that names it", {"/a/ns/x.so"}, "/b/x.so"},
        {"none names it", {"/a/ns/x.so", "/b/x.so", "/c/x.so"}, "/a/ns/x.so" + ns},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        ModuleRegistry registry;
        PathsHere lookup;
        lookup.elsewherePaths = row.elsewhere;
        for (int scan = 0; scan < 2; ++scan) {
            const auto records = registry.recordsFor({{shared, "/a/ns/x.so", 2, {"/c/x.so", "/b/x.so"}}}, &lookup);
            ASSERT_EQ(records.size(), 1u);
            EXPECT_EQ(records[0].path, row.shown);
            EXPECT_EQ(records[0].name, "x");
        }
    }

    ModuleRegistry registry;
    PathsHere lookup;
    lookup.elsewherePaths = {"/q/y.so"};
    const FileId file{0x0801, 8};
    EXPECT_EQ(registry.recordsFor({{file, "/p/y.so", 1}}, &lookup).at(0).path, "/p/y.so");
    EXPECT_EQ(registry.recordsFor({{file, "/p/y.so", 1}}, &lookup).at(0).path, "/p/y.so");
    EXPECT_EQ(lookup.asked, std::vector<std::string>{"/p/y.so"}) << "a path seen before is not looked up again";
    const ModuleRecord moved = registry.recordsFor({{file, "/q/y.so", 1}}, &lookup).at(0);
    EXPECT_EQ(moved.path, "/q/y.so" + ns) << "a path seen for the first time is";
    EXPECT_EQ(moved.name, "y");
    EXPECT_EQ(registry.recordsFor({{file, "/q/y.so", 1}}, &lookup).at(0).path, "/q/y.so" + ns);
    EXPECT_EQ(lookup.asked.size(), 2u);

    // The mark fits within the path's 255 bytes.
    const std::string deep = "/" + std::string(300, 'd') + "/z.so";
    lookup.elsewherePaths = {deep};
    const ModuleRecord cut = registry.recordsFor({{FileId{0x0801, 9}, deep, 1}}, &lookup).at(0);
    EXPECT_EQ(cut.path.size(), 255u);
    EXPECT_TRUE(cut.path.ends_with(ns));
}

// Two files whose preferred handles clash.
std::pair<FileId, FileId> clashingFiles() {
    const FileId first{0x0801, 1};
    // The loop has no bound of its own. It relies on preferredHandle spreading the inodes over its
    // range, so that one of them meets the handle of the first file.
    for (std::uint64_t inode = 2;; ++inode)
        if (preferredHandle(FileId{0x0801, inode}) == preferredHandle(first)) return {first, FileId{0x0801, inode}};
}

TEST(ModuleRegistry, HandlesAreUniqueAndKept) {
    const auto [first, second] = clashingFiles();
    ModuleRegistry registry;
    // The second file is passed first, so taking handles in scan order would give it the contested
    // value and fail below.
    const auto records = registry.recordsFor({{second, "/b/two.so", 1}, {first, "/a/one.so", 1}});
    ASSERT_EQ(records.size(), 2u);
    // Named in path order, so /a/one.so has the value both ask for.
    EXPECT_EQ(records[0].name, "one");
    EXPECT_EQ(records[0].handle, preferredHandle(first));
    EXPECT_NE(records[1].handle, records[0].handle);
    // The step wraps within 1 to 0x7FFF: 5 leads to 6, and 0x7FFF leads to 1, so 0 is not reached.
    EXPECT_EQ(records[1].handle, preferredHandle(first) % 0x7FFF + 1) << "the next free value";

    // Kept across scans, also by a file that was away for a while.
    registry.recordsFor({{second, "/b/two.so", 1}});
    // Comparing whole records checks names and counts along with the handles, with the files again
    // in another order.
    const auto again = registry.recordsFor({{first, "/a/one.so", 1}, {second, "/b/two.so", 1}});
    EXPECT_EQ(again, records);
}

TEST(ModuleRegistry, AForgottenFileFreesItsHandle) {
    const auto [first, second] = clashingFiles();
    ModuleRegistry registry(1);
    EXPECT_EQ(registry.recordsFor({{first, "/a/one.so", 1}}).at(0).handle, preferredHandle(first));
    // The registry is full, and the last scan saw the first file: the new
    // one is left out.
    EXPECT_TRUE(registry.recordsFor({{second, "/b/two.so", 1}}).empty());
    EXPECT_EQ(registry.leftOut(), 1u);
    // Two scans later the first file goes, and the value it held is free.
    EXPECT_EQ(registry.recordsFor({{second, "/b/two.so", 1}}).at(0).handle, preferredHandle(second));
    EXPECT_EQ(registry.leftOut(), 0u);
}

TEST(ModuleRegistry, HandlesAlwaysPrintAsPositiveNumbers) {
    ModuleRegistry registry;
    std::set<std::uint16_t> handles;
    std::uint64_t inode = 0;
    // Far more files over the run than there are handles, each scan more
    // than fit; every handle a scan gives is within 1..0x7FFF and its own.
    for (int round = 0; round < 4; ++round) {
        std::vector<ScannedFile> files;
        for (std::size_t i = 0; i < 0x7FFF + 100; ++i, ++inode)
            files.push_back({FileId{0x0801, inode}, "/m/" + std::to_string(inode), 1});
        handles.clear();
        const auto records = registry.recordsFor(files);
        for (const ModuleRecord &r : records) {
            EXPECT_TRUE(r.handle >= 1 && r.handle <= 0x7FFF) << r.path << " " << r.handle;
            handles.insert(r.handle);
        }
        EXPECT_EQ(handles.size(), records.size());
        EXPECT_EQ(records.size() + registry.leftOut(), files.size());
        // The first scan fills the list; the next must keep the files the
        // first showed, so it names only what the third may free again.
        SCOPED_TRACE(round);
        EXPECT_EQ(records.size(), round % 2 == 0 ? 0x7FFFu : 0u);
    }
}

// The most that can be remembered: every file a full list holds, with a
// handle each, and the forgotten make room for new ones.
TEST(ModuleRegistry, StaysWithinItsCapacity) {
    ModuleRegistry registry(1000);
    std::set<std::uint16_t> handles;
    for (int round = 0; round < 5; ++round) {
        std::vector<ScannedFile> files;
        for (std::uint64_t i = 0; i < 500; ++i) {
            const std::uint64_t inode = static_cast<std::uint64_t>(round) * 500 + i;
            files.push_back({FileId{1, inode}, "/r/lib" + std::to_string(inode % 50) + ".so", 1});
        }
        const auto records = registry.recordsFor(files);
        EXPECT_EQ(records.size(), 500u);
        EXPECT_LE(registry.remembered(), 1000u);
        std::set<std::string> names;
        handles.clear();
        for (const ModuleRecord &r : records) {
            EXPECT_TRUE(names.insert(platform::lowercase(r.name)).second) << r.name;
            EXPECT_TRUE(handles.insert(r.handle).second) << r.handle;
        }
    }
    // After a scan that found nothing, no file is held for the last list:
    // a scan of more files than it may remember keeps the first by stem.
    registry.recordsFor({});
    std::vector<ScannedFile> many;
    for (std::uint64_t inode = 0; inode < 1500; ++inode)
        many.push_back({FileId{2, inode}, "/s/f" + std::to_string(100000 + inode), 1});
    const auto kept = registry.recordsFor(many);
    ASSERT_EQ(kept.size(), 1000u);
    EXPECT_EQ(kept.front().path, "/s/f100000");
    EXPECT_EQ(kept.back().path, "/s/f100999");
}

}  // namespace
