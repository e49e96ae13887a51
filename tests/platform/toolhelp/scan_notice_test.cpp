// The line a scan that could not list everything gives the user.

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "toolhelp/scan_notice.h"

namespace {

using platform::toolhelp::scanNotice;
using platform::toolhelp::ScanShortfall;

// Each shortfall is turned into its notice for one fixed moment. The notice gives that moment as a
// local time of day, so the zone is set to UTC first; in another zone the expected 14:20:05 would
// not match.
TEST(ScanNotice, SaysWhatTheListLacksInOneLine) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const std::time_t when = 1'798'986'005;  // 2027-01-03 14:20:05 UTC
    struct Row {
        ScanShortfall shortfall;
        std::string line;
    };
    // The initialisers go by position: the failure text, the processes that could not be read, the
    // errno for them, the processes whose memory map was too long, and the files that did not fit.
    // Fields left out are zero, and a zero count adds no clause, so an empty shortfall gives an
    // empty line.
    const std::vector<Row> rows = {
        {{}, ""},
        {{"cannot open /proc: Permission denied"},
         "The module list of 14:20:05 could not be read: cannot open /proc: Permission denied."},
        {{"", 1, EMFILE},
         "The module list of 14:20:05 is incomplete: 1 process could not be read (Too many open files)."},
        {{"", 2345, ENOMEM},
         "The module list of 14:20:05 is incomplete: 2,345 processes could not be read (Cannot allocate memory)."},
        {{"", 0, 0, 1}, "The module list of 14:20:05 is incomplete: 1 process has a memory map too long to read whole."},
        {{"", 0, 0, 0, 1234567}, "The module list of 14:20:05 is incomplete: 1,234,567 files did not fit in it."},
        {{"", 4, ENFILE, 2, 1},
         "The module list of 14:20:05 is incomplete: 4 processes could not be read (Too many open files in system); "
         "2 processes have a memory map too long to read whole; 1 file did not fit in it."},
        // A failure is all there is to say.
        {{"out of memory", 4, ENFILE, 2, 1}, "The module list of 14:20:05 could not be read: out of memory."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(scanNotice(row.shortfall, when), row.line);
        EXPECT_EQ(row.line.find('\n'), std::string::npos);
    }
}

}  // namespace
