// /proc/PID/stat taken apart for the three fields the scanner needs: the
// parent, the flags and the start time, counted from the command name's
// last ')'.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "toolhelp/task_stat.h"

namespace {

using platform::toolhelp::parseTaskStat;
using platform::toolhelp::TaskStat;

// Fields 3 to 22 after a name, with ppid 321, flags 4194368 (0x400040),
// start time 98765, and negative fields where the kernel writes them.
const std::string kAfterName = " S 321 100 100 34816 -1 4194368 5 0 0 0 1 2 0 0 20 0 1 0 98765";
// Fields 23 onwards, with the closing newline. They hold the largest unsigned 64-bit number, which
// must not make the parser refuse a line whose first 22 fields are good.
const std::string kTail = " 1000 200 18446744073709551615 1 1 0 0 0 0 0 0 0 17 3 0 0 0 0 0\n";

struct Case {
    const char *what;
    std::string text;
    // Empty when the text must be refused as a whole; a half-read result is not accepted.
    std::optional<TaskStat> expected;
};

TEST(TaskStat, TakesTheFieldsAfterTheLastParenthesis) {
    const TaskStat usual{321, 0x400040, 98765};
    // The name with parentheses shows why the last ')' counts: cut at the first one, "4242 (a) 1 2
    // (b))" would give "1" as the state and 2 as the parent. The refused texts fail at field 4, 9
    // or 22, or before the fields begin.
    const Case cases[] = {
        {"a plain name", "4242 (sleep)" + kAfterName + kTail, usual},
        {"blanks in the name", "4242 (Web Content)" + kAfterName + kTail, usual},
        {"parentheses and digits in the name", "4242 (a) 1 2 (b))" + kAfterName + kTail, usual},
        {"an empty name", "4242 ()" + kAfterName + kTail, usual},
        {"a newline in the name", "4242 (x\n1 2)" + kAfterName + kTail, usual},
        {"ending after field 22", "4242 (sleep)" + kAfterName, usual},
        {"ending in a newline after field 22", "4242 (sleep)" + kAfterName + "\n", usual},
        {"a kernel thread", "2 (kthreadd) S 0 0 0 0 -1 2129984 0 0 0 0 0 0 0 0 20 0 1 0 3" + kTail,
         TaskStat{0, 0x208040, 3}},
        {"no parenthesis", "4242 sleep" + kAfterName + kTail, std::nullopt},
        {"nothing after the name", "4242 (sleep)", std::nullopt},
        {"field 22 missing", "4242 (sleep) S 321 100 100 34816 -1 4194368 5 0 0 0 1 2 0 0 20 0 1 0", std::nullopt},
        {"a field left empty", "4242 (sleep) S  100 100 34816 -1 4194368 5 0 0 0 1 2 0 0 20 0 1 0 98765",
         std::nullopt},
        {"a parent that is no number", "4242 (sleep) S x21 100 100 34816 -1 4194368 5 0 0 0 1 2 0 0 20 0 1 0 98765",
         std::nullopt},
        {"negative flags", "4242 (sleep) S 321 100 100 34816 -1 -64 5 0 0 0 1 2 0 0 20 0 1 0 98765", std::nullopt},
        {"a start time cut by a letter", "4242 (sleep) S 321 100 100 34816 -1 4194368 5 0 0 0 1 2 0 0 20 0 1 0 987x5",
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto parsed = parseTaskStat(c.text);
        // A mismatch ends the test here, so the comparisons below do not read an expected value
        // that is absent.
        ASSERT_EQ(parsed.has_value(), c.expected.has_value());
        // Both are empty at this point: the text was refused, as expected.
        if (!parsed) continue;
        EXPECT_EQ(parsed->parent, c.expected->parent);
        EXPECT_EQ(parsed->flags, c.expected->flags);
        EXPECT_EQ(parsed->startTime, c.expected->startTime);
    }
}

}  // namespace
