// Qt started apart on one platform, as the display probe does for those it
// cannot ask any other way: the real child process and Qt's own answer.
// An executable of its own, since the trial must run before this process
// has started Qt.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/qt/display_probe.h"

namespace {

struct TrialRow {
    const char *entry;
    bool opens;
    const char *reasonHas;
};

TEST(DisplayTrial, OpensWhatQtOpensAndRefusesWhatWouldEndTheProcess) {
    const std::vector<TrialRow> rows{
        {"linuxfb:fb=/nonexistent/fb7", false, "the platform \"linuxfb\" cannot open here ("},
        {"no-such-platform", false, "the platform \"no-such-platform\" cannot open here ("},
        {"offscreen", true, ""},
    };
    const platform::qt::DisplayChecks checks = platform::qt::systemDisplayChecks();
    for (const TrialRow &row : rows) {
        SCOPED_TRACE(row.entry);
        std::string why;
        EXPECT_EQ(checks.tryPlatform(row.entry, why), row.opens) << why;
        EXPECT_NE(why.find(row.reasonHas), std::string::npos) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << "one line: " << why;
    }
}

}  // namespace
