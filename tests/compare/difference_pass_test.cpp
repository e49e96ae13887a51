// The difference pass on module tables of the test's own: the before and
// after snapshots are taken from two tables, the lines built from a third
// (the system as it is when the pass runs).
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "compare.h"
#include "compare_fixture.h"
#include "globals.h"

namespace {

using testing_support::afterId;
using testing_support::beforeId;
using testing_support::diffsId;
using testing_support::ModuleRecord;

// Module table rows: name, handle, count, path.
ModuleRecord mod(const char *name, WORD count, WORD handle = 0x10, const char *path = nullptr) {
    // Takes the count before the handle, the reverse of the record's order, as most rows give a
    // count alone. mod("USER", 3) becomes {"USER", 0x10, 3, "/lib/USER.so"}.
    return {name, handle, count, path != nullptr ? path : std::string("/lib/") + name + ".so"};
}

// The line a module made by mod with its defaults should give: 0x10 is 16, hence 00000016. The
// count must come already filled to three characters, as "1  ". Nothing is escaped here, so rows
// with a tab or a backslash write their line out in full.
std::string line(const char *name, const char *count, const char *handle = "00000016", const char *type = "so") {
    return std::string(name) + "\t" + count + "\t" + handle + "\t" + type + "\t/lib/" + name + ".so";
}

struct PassCase {
    const char *name;
    std::vector<ModuleRecord> before;
    std::vector<ModuleRecord> after;
    std::optional<std::vector<ModuleRecord>> atLineTime;  // the system when the lines are built; else `after`
    short byName;
    short byCount;
    std::vector<std::string> lines;
};

class DifferencePass : public testing_support::CompareTest {
protected:
    // FillModuleList and the line lookup read whatever table is set at that moment, so each table
    // must be set just before the step that uses it. The options are the program's own globals and
    // must be set before ListDifferences. The expected lines are not checked here; that is left to
    // the caller.
    void run(const PassCase &c) {
        setModules(c.before);
        FillModuleList(window(), beforeId);
        setModules(c.after);
        FillModuleList(window(), afterId);
        // A {} in this place of a case is an optional without a value, so the after table stays in
        // force. It does not mean an empty table, as {} does for before and after.
        setModules(c.atLineTime.value_or(c.after));
        SendDlgItemMessage(window(), diffsId, LB_RESETCONTENT, 0, 0);
        byName = c.byName;
        byCount = c.byCount;
        ListDifferences(window(), diffsId, beforeId, afterId);
    }
    // The options outlive the fixture, so they are put back to by name on, by count off, for the
    // tests that follow.
    void TearDown() override {
        byName = 1;
        byCount = 0;
    }
};

TEST_F(DifferencePass, Table) {
    // Against these, KERNEL and GDI stay as they are, USER goes from 3 to 4 and NEWMOD is new, so
    // each option has exactly one module to find.
    const std::vector<ModuleRecord> before = {mod("KERNEL", 5), mod("USER", 3), mod("GDI", 2)};
    const std::vector<ModuleRecord> after = {mod("KERNEL", 5), mod("USER", 4), mod("GDI", 2), mod("NEWMOD", 1)};
    // Snapshots choose the modules, but the third table supplies the text. In "a module gone
    // before its line gives none", NEWMOD is chosen but no longer found, and USER, chosen for 3
    // against 4, shows the 3 it has by then. The counts 1 and 257 share their low byte, so
    // comparing only that byte would miss the change.
    const std::vector<PassCase> cases = {
        {"by name alone lists the new module", before, after, {}, 1, 0, {line("NEWMOD", "1  ")}},
        {"by count alone lists the changed module", before, after, {}, 0, 1, {line("USER", "4  ")}},
        {"both list each once", before, after, {}, 1, 1, {line("NEWMOD", "1  "), line("USER", "4  ")}},
        {"neither lists nothing", before, after, {}, 0, 0, {}},
        {"nothing started lists nothing by name", before, before, {}, 1, 0, {}},
        {"a module the after list lacks is never listed", after, before, {}, 1, 1, {line("USER", "3  ")}},
        {"ABC beside ABCD is new", {mod("ABCD", 1)}, {mod("ABC", 1), mod("ABCD", 1)}, {}, 1, 0, {line("ABC", "1  ")}},
        {"ABC as item 0 is compared with itself, not ABCD", {mod("ABC", 1), mod("ABCD", 5)},
         {mod("ABC", 1), mod("ABCD", 5)}, {}, 1, 1, {}},
        {"a changed ABC is compared with its own count", {mod("ABC", 1), mod("ABCD", 5)},
         {mod("ABC", 2), mod("ABCD", 5)}, {}, 0, 1, {line("ABC", "2  ")}},
        {"names compare without regard to case", {mod("kernel", 5)}, {mod("KERNEL", 5)}, {}, 1, 1, {}},
        // A new module sorting first moves every other one a place down the after list.
        {"an unchanged module is compared where the before list holds it", {mod("B", 1), mod("C", 2)},
         {mod("A", 3), mod("B", 1), mod("C", 2)}, {}, 0, 1, {}},
        {"a changed module is compared where the before list holds it", {mod("B", 1), mod("C", 2)},
         {mod("A", 1), mod("B", 2), mod("C", 2)}, {}, 0, 1, {line("B", "2  ")}},
        {"counts differing by 256 are a change", {mod("WIDE", 1)}, {mod("WIDE", 257)}, {}, 0, 1,
         {line("WIDE", "257")}},
        {"an empty after list adds nothing", before, {}, {}, 1, 1, {}},
        {"a module gone before its line gives none", before, after, before, 1, 1, {line("USER", "3  ")}},
        {"the line shows the count when it is built", before, after,
         std::vector<ModuleRecord>{mod("KERNEL", 5), mod("USER", 9), mod("GDI", 2), mod("NEWMOD", 1)}, 0, 1,
         {line("USER", "9  ")}},
        // The lists hold names as columns, a tab or a backslash escaped; the
        // module is looked up by its own name.
        {"a new name with a tab", {mod("A", 1)}, {mod("A", 1), mod("t\tb", 1, 0x10, "/lib/tb.so")}, {}, 1, 0,
         {"t\\tb\t1  \t00000016\tso\t/lib/tb.so"}},
        {"a changed name with a backslash", {mod("b\\c", 1, 0x10, "/lib/bc.so")},
         {mod("b\\c", 2, 0x10, "/lib/bc.so")}, {}, 0, 1, {"b\\\\c\t2  \t00000016\tso\t/lib/bc.so"}},
        {"a name that reads like another's escape is its own", {mod("a\tb", 1, 0x10, "/lib/ab.so")},
         {mod("a\tb", 1, 0x10, "/lib/ab.so"), mod("a\\tb", 1, 0x11, "/lib/a_b.so")}, {}, 1, 1,
         {"a\\\\tb\t1  \t00000017\tso\t/lib/a_b.so"}},
    };
    for (const PassCase &c : cases) {
        SCOPED_TRACE(c.name);
        run(c);
        EXPECT_EQ(texts(diffsId), c.lines);
    }
}

TEST_F(DifferencePass, LeavesTheBeforeSelectionAndTheOptionsAlone) {
    // A has a changed count and C is new, so both options have work to do while the selection and
    // the globals are watched.
    run({"", {mod("A", 1), mod("B", 1)}, {mod("A", 2), mod("B", 1), mod("C", 1)}, {}, 1, 1, {}});
    // LB_ERR means that no item is selected: looking names up in the before list must not leave
    // one marked.
    EXPECT_EQ(SendDlgItemMessage(window(), beforeId, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(byName, 1);
    EXPECT_EQ(byCount, 1);
}

// ListDifferences adds to what the list holds. Its callers therefore send LB_RESETCONTENT first,
// as run does.
TEST_F(DifferencePass, ASecondPassWithoutEmptyingDoublesEveryLine) {
    run({"", {mod("A", 1)}, {mod("A", 2), mod("B", 1)}, {}, 1, 1, {}});
    ListDifferences(window(), diffsId, beforeId, afterId);
    // Equal lines stand together because the list is in sorted order; lines kept in the order of
    // the two passes would not pair up like this.
    EXPECT_EQ(texts(diffsId), (std::vector<std::string>{line("A", "2  "), line("A", "2  "), line("B", "1  "),
                                                        line("B", "1  ")}));
}

}  // namespace
