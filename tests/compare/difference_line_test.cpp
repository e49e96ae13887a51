// The difference line of one module, compared whole, tabs included.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "compare_fixture.h"
#include "entries.h"

namespace {

using testing_support::diffsId;
using testing_support::ModuleRecord;

class DifferenceLine : public testing_support::CompareTest {
protected:
    // Makes the given module the whole table, so the lookup by name can find no other. Any number
    // of lines but one comes back as text, which lets the row with handle 0 expect "<0 lines>" the
    // way other rows expect a line.
    std::string lineFor(const ModuleRecord &module) {
        setModules({module});
        // The rows share one window and its list. Without this the second row would find two lines
        // and get "<2 lines>".
        SendDlgItemMessage(window(), diffsId, LB_RESETCONTENT, 0, 0);
        // The name goes in raw though the line shows it escaped: libqz's real tab is looked up as
        // a tab and comes out as a backslash and a t.
        AddDifferenceLine(window(), diffsId, module.name.c_str());
        const auto lines = texts(diffsId);
        return lines.size() == 1 ? lines[0] : "<" + std::to_string(lines.size()) + " lines>";
    }
};

TEST_F(DifferenceLine, Columns) {
    // With this path, a nine-letter name, a five-digit count and a three-letter type, the line has
    // 9 + 5 + 8 + 3 + 255 characters and 4 tabs, 284 in all.
    const std::string longPath = "/" + std::string(250, 'p') + ".abc";  // 255 bytes
    // Escaped, this is 1 + 2 * 254 = 509 characters. The nine tabs of that row's name become 18,
    // so its line has 18 + 3 + 8 + 3 + 509 + 4 = 545.
    const std::string backslashes = "/" + std::string(254, '\\');       // 255 bytes, each written as two
    struct Row {
        const char *name;
        // Filled as name, handle, count, path, while the expected line has the count before the
        // handle. Both are plain numbers, so a swapped pair still compiles.
        ModuleRecord module;
        std::string expected;
    };
    const Row rows[] = {
        // A backslash in a column is written "\\", a tab "\t": only the line's own tabs make columns.
        {"three-letter extension", {"USER", 0x1234, 7, "C:\\WINDOWS\\SYSTEM\\USER.EXE"},
         "USER\t7  \t00004660\tEXE\tC:\\\\WINDOWS\\\\SYSTEM\\\\USER.EXE"},
        {"shared library: the version is no extension", {"libc", 0x0100, 12, "/usr/lib/x86_64-linux-gnu/libc.so.6"},
         "libc\t12 \t00000256\tso\t/usr/lib/x86_64-linux-gnu/libc.so.6"},
        {"every digit is a version's: 0 and 9 too", {"libnine", 2, 3, "/usr/lib/libnine.so.9.0"},
         "libnine\t3  \t00000002\tso\t/usr/lib/libnine.so.9.0"},
        {"three version numbers", {"libQt6Cor", 2, 3, "/usr/lib/libQt6Core.so.6.4.2"},
         "libQt6Cor\t3  \t00000002\tso\t/usr/lib/libQt6Core.so.6.4.2"},
        {"digits within the stem", {"ld-linux-", 2, 3, "/lib64/ld-linux-x86-64.so.2"},
         "ld-linux-\t3  \t00000002\tso\t/lib64/ld-linux-x86-64.so.2"},
        {"a program's version is no extension", {"python3", 9, 2, "/usr/bin/python3.11"},
         "python3\t2  \t00000009\t???\t/usr/bin/python3.11"},
        {"a name of digits only", {"1", 9, 2, "/opt/1.2"}, "1\t2  \t00000009\t???\t/opt/1.2"},
        {"letters after the digits make an extension", {"libfoo", 1, 1, "/l/libfoo.so.1a"},
         "libfoo\t1  \t00000001\t1a\t/l/libfoo.so.1a"},
        {"a version after the dot ending the name", {"odd", 1, 1, "/opt/odd..7"}, "odd\t1  \t00000001\t\t/opt/odd..7"},
        {"hidden file without extension", {"bashrc", 1, 1, "/h/.bashrc"}, "bashrc\t1  \t00000001\t???\t/h/.bashrc"},
        {"extension of four letters", {"conf", 1, 1, "/etc/x/conf.json"}, "conf\t1  \t00000001\t???\t/etc/x/conf.json"},
        {"no extension", {"ls", 1, 100, "/usr/bin/ls"}, "ls\t100\t00000001\t???\t/usr/bin/ls"},
        {"name ending in a dot", {"odd", 1, 1, "/opt/odd."}, "odd\t1  \t00000001\t\t/opt/odd."},
        {"dot in a folder name only", {"C", 1, 1, "C:\\A.B\\C"}, "C\t1  \t00000001\t???\tC:\\\\A.B\\\\C"},
        {"dot in a folder, slashes", {"tool", 1, 1, "/opt/app.d/tool"}, "tool\t1  \t00000001\t???\t/opt/app.d/tool"},
        {"count above 32,767 shown unsigned", {"BIG", 1, 40000, "/b.so"}, "BIG\t40000\t00000001\tso\t/b.so"},
        {"largest count", {"MAX", 1, 65535, "/m.so"}, "MAX\t65535\t00000001\tso\t/m.so"},
        {"handle 0 is no module: ModuleFindName's 0 means none", {"H0", 0x0000, 1, "/h.so"}, "<0 lines>"},
        {"smallest handle", {"H1", 0x0001, 1, "/h.so"}, "H1\t1  \t00000001\tso\t/h.so"},
        {"handle 0x7FFF", {"H7", 0x7FFF, 1, "/h.so"}, "H7\t1  \t00032767\tso\t/h.so"},
        {"handle 0x8000 shows negative", {"H8", 0x8000, 1, "/h.so"}, "H8\t1  \t-0032768\tso\t/h.so"},
        {"handle 0xFFFF shows negative", {"HF", 0xFFFF, 1, "/h.so"}, "HF\t1  \t-0000001\tso\t/h.so"},
        {"the longest entry fits", {"ABCDEFGHI", 0x8000, 65535, longPath},
         "ABCDEFGHI\t65535\t-0032768\tabc\t" + longPath},
        {"a tab in the name", {"libqz\tab", 1, 1, "/l/libqz\tab.so"}, "libqz\\tab\t1  \t00000001\tso\t/l/libqz\\tab.so"},
        {"a tab in a folder's name", {"p", 1, 1, "/a\tb/p.so"}, "p\t1  \t00000001\tso\t/a\\tb/p.so"},
        {"a tab in the extension", {"x", 1, 1, "/x.\t"}, "x\t1  \t00000001\t\\t\t/x.\\t"},
        {"a backslash in the name", {"back\\sla", 1, 1, "/b/back\\slash.so"},
         "back\\\\sla\t1  \t00000001\tso\t/b/back\\\\slash.so"},
        {"an escape's text in a name stays as it is", {"a\\tb", 1, 1, "/a\\tb"},
         "a\\\\tb\t1  \t00000001\t???\t/a\\\\tb"},
        {"every byte of the longest entry escaped", {std::string(9, '\t'), 1, 1, backslashes},
         "\\t\\t\\t\\t\\t\\t\\t\\t\\t\t1  \t00000001\t???\t/" + std::string(508, '\\')},
        // The platform's marks after a path are no part of the file's name.
        {"a deleted file", {"libzqdel", 1, 1, "/usr/lib/libzqdel.so.1 (deleted)"},
         "libzqdel\t1  \t00000001\tso\t/usr/lib/libzqdel.so.1 (deleted)"},
        {"a deleted program", {"prog", 1, 1, "/usr/bin/prog (deleted)"},
         "prog\t1  \t00000001\t???\t/usr/bin/prog (deleted)"},
        {"a file in another mount namespace", {"libns", 1, 1, "/opt/libns.so.2 (in another mount namespace)"},
         "libns\t1  \t00000001\tso\t/opt/libns.so.2 (in another mount namespace)"},
        {"deleted, in another mount namespace", {"libnd", 1, 1, "/opt/libnd.exe (deleted) (in another mount namespace)"},
         "libnd\t1  \t00000001\texe\t/opt/libnd.exe (deleted) (in another mount namespace)"},
        {"a mark inside the name is part of it", {"libin", 1, 1, "/opt/libin (deleted).so"},
         "libin\t1  \t00000001\tso\t/opt/libin (deleted).so"},
        {"a name that is a mark alone", {"mark", 1, 1, "/opt/ (deleted)"}, "mark\t1  \t00000001\t???\t/opt/ (deleted)"},
        // A name of dots alone has no type; one that ends in a dot has an empty one (above).
        {"a name of three dots", {"dots", 1, 1, "/x/..."}, "dots\t1  \t00000001\t???\t/x/..."},
        {"the parent folder's name", {"up", 1, 1, "/x/.."}, "up\t1  \t00000001\t???\t/x/.."},
        {"dots and a version", {"dotv", 1, 1, "/x/..7"}, "dotv\t1  \t00000001\t???\t/x/..7"},
        {"dots, deleted", {"dotd", 1, 1, "/x/.. (deleted)"}, "dotd\t1  \t00000001\t???\t/x/.. (deleted)"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // EXPECT, not ASSERT, so the rows after a failed one still run.
        EXPECT_EQ(lineFor(row.module), row.expected);
    }
}

// The table holds another module, so this is a search that finds nothing, not an empty table.
TEST_F(DifferenceLine, AModuleThatHasGoneGivesNoLine) {
    setModules({{"OTHER", 1, 1, "/o.so"}});
    // The list needs no emptying first: GoogleTest builds a new fixture, and with it a new host
    // window, for each test.
    AddDifferenceLine(window(), diffsId, "GONE");
    EXPECT_TRUE(texts(diffsId).empty());
}

}  // namespace
